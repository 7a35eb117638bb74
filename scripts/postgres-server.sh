#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests.
#
#   scripts/postgres-server.sh start STATE_DIR   creates a cluster in a new temporary folder and
#                                                 starts it; writes STATE_DIR/server.ini
#   scripts/postgres-server.sh stop STATE_DIR    stops that server and removes its folder
#
# The server listens only on a Unix socket in its own folder (no TCP port is taken, so several
# test runs on one machine never meet), runs as an unprivileged user (the system user postgres,
# or nobody, when started as root) and asks every client for the password of its one superuser.
# server.ini holds what a client needs: socket folder, port, user, password.
# Without Debian's postgresql package, start writes no server.ini and says what is missing; the
# tests that need the server then skip with that message.
set -euo pipefail

command="${1:-}"
state_dir="${2:-}"
if [ -z "$command" ] || [ -z "$state_dir" ]; then
  echo "usage: $0 start|stop STATE_DIR" >&2
  exit 2
fi
mkdir -p "$state_dir"
state_dir="$(cd "$state_dir" && pwd)"
state="$state_dir/server.ini"
port="${KIRN_PG_PORT:-55432}"
user=kirn
password=kirn-test-password

find_bin() {
  local dir
  for dir in /usr/lib/postgresql/*/bin; do
    if [ -x "$dir/pg_ctl" ] && [ -x "$dir/initdb" ]; then
      echo "$dir"
      return 0
    fi
  done
  return 1
}

# Runs a command as the server's user.
as_server_user() {
  if [ -n "$server_user" ]; then
    runuser -u "$server_user" -- "$@"
  else
    "$@"
  fi
}

pick_server_user() {
  server_user=""
  if [ "$(id -u)" -eq 0 ]; then
    if id postgres >/dev/null 2>&1; then
      server_user=postgres
    else
      server_user=nobody
    fi
  fi
}

stop_server() {
  [ -f "$state" ] || return 0
  local dir
  dir="$(sed -n 's/^dir=//p' "$state")"
  pick_server_user
  local bin
  if bin="$(find_bin)" && [ -n "$dir" ] && [ -d "$dir/data" ]; then
    as_server_user "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  case "$dir" in
    */kirn-pg.*) rm -rf "$dir" ;;
  esac
  rm -f "$state"
}

case "$command" in
  start)
    stop_server
    rm -f "$state_dir/missing.txt"
    if ! bin="$(find_bin)"; then
      echo "PostgreSQL server programs not found (Debian package postgresql)" >"$state_dir/missing.txt"
      echo "postgres-server: $(cat "$state_dir/missing.txt"); the PostgreSQL runs will skip" >&2
      exit 0
    fi
    pick_server_user
    dir="$(mktemp -d /tmp/kirn-pg.XXXXXX)"
    chmod 755 "$dir"
    mkdir "$dir/data" "$dir/socket"
    printf '%s\n' "$password" >"$dir/password"
    if [ -n "$server_user" ]; then
      chown -R "$server_user" "$dir"
    fi
    if ! as_server_user "$bin/initdb" -D "$dir/data" -U "$user" --pwfile="$dir/password" \
        --auth=scram-sha-256 -E UTF8 --locale=C.UTF-8 --no-sync >"$dir/initdb.log" 2>&1; then
      cat "$dir/initdb.log" >&2
      rm -rf "$dir"
      exit 1
    fi
    rm -f "$dir/password"
    # Small and quick: the data is thrown away, so nothing needs to reach the disk.
    cat >>"$dir/data/postgresql.conf" <<EOF
listen_addresses = ''
unix_socket_directories = '$dir/socket'
port = $port
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 60
shared_buffers = 32MB
deadlock_timeout = 200ms
EOF
    if ! as_server_user "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null; then
      cat "$dir/server.log" >&2 || true
      rm -rf "$dir"
      exit 1
    fi
    cat >"$state" <<EOF
[server]
dir=$dir
host=$dir/socket
port=$port
user=$user
password=$password
EOF
    echo "postgres-server: running in $dir"
    ;;
  stop)
    stop_server
    ;;
  *)
    echo "usage: $0 start|stop STATE_DIR" >&2
    exit 2
    ;;
esac
