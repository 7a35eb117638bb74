#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests.
#
#   scripts/postgres-server.sh start STATE_DIR [--tls]
#                                    creates a cluster in a new temporary folder and starts it;
#                                    writes STATE_DIR/server.ini
#   scripts/postgres-server.sh kill STATE_DIR      stops that server at once, as a crash would
#                                                  (every connection breaks); its data stays
#   scripts/postgres-server.sh shutdown STATE_DIR  shuts that server down as its administrator
#                                                  would (fast: every connection is told and
#                                                  closed); its data stays
#   scripts/postgres-server.sh restart STATE_DIR   starts it again after kill or shutdown
#   scripts/postgres-server.sh stop STATE_DIR      stops that server and removes its folder
#
# The server listens only on a Unix socket in its own folder (no TCP port is taken, so several
# test runs on one machine never meet), runs as an unprivileged user (the system user postgres,
# or nobody, when started as root) and asks every client for the password of its one superuser.
# server.ini holds what a client needs: socket folder, port, user, password.
# With --tls it also listens on 127.0.0.1, at a free port, for encrypted connections only, with a
# server certificate for "localhost" signed by a root certificate made for this server; another,
# unrelated root certificate is made beside it. server.ini then names tcp_host, tcp_port,
# root_cert and other_root_cert. The certificates are made with openssl.
# Without Debian's postgresql package (or, for --tls, without openssl), start writes no server.ini
# and says what is missing; the tests that need the server then skip with that message.
set -euo pipefail

command="${1:-}"
state_dir="${2:-}"
tls=""
if [ "${3:-}" = "--tls" ]; then
  tls=yes
fi
if [ -z "$command" ] || [ -z "$state_dir" ]; then
  echo "usage: $0 start|kill|shutdown|restart|stop STATE_DIR [--tls]" >&2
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

# The server's folder as server.ini names it.
server_dir() {
  sed -n 's/^dir=//p' "$state"
}

# A root certificate, a server certificate for localhost signed by it, and another root
# certificate that signed nothing, in the new folder $1.
make_certificates() {
  local folder="$1"
  mkdir "$folder"
  local ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
  local ca=(-addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign")
  openssl req -x509 "${ec[@]}" -days 30 -subj "/CN=kirn test root" "${ca[@]}" \
    -keyout "$folder/root.key" -out "$folder/root.crt" 2>/dev/null
  openssl req -x509 "${ec[@]}" -days 30 -subj "/CN=kirn other root" "${ca[@]}" \
    -keyout "$folder/other-root.key" -out "$folder/other-root.crt" 2>/dev/null
  openssl req "${ec[@]}" -subj "/CN=localhost" -keyout "$folder/server.key" -out "$folder/server.csr" 2>/dev/null
  printf '%s\n' "subjectAltName=DNS:localhost,IP:127.0.0.1" "basicConstraints=CA:FALSE" \
    "keyUsage=critical,digitalSignature,keyEncipherment" "extendedKeyUsage=serverAuth" >"$folder/server.ext"
  openssl x509 -req -in "$folder/server.csr" -CA "$folder/root.crt" -CAkey "$folder/root.key" -CAcreateserial \
    -days 30 -extfile "$folder/server.ext" -out "$folder/server.crt" 2>/dev/null
  chmod 600 "$folder"/*.key
  chmod 644 "$folder"/*.crt
}

# A TCP port of 127.0.0.1 that nothing listens on now.
free_port() {
  local port
  for _ in $(seq 1 50); do
    port=$(( 20000 + RANDOM % 30000 ))
    if [ -z "$(ss -Htln "sport = :$port" 2>/dev/null)" ]; then
      echo "$port"
      return 0
    fi
  done
  return 1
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
    if [ -n "$tls" ] && ! command -v openssl >/dev/null 2>&1; then
      echo "openssl not found (Debian package openssl); the encrypted test server cannot be made" >"$state_dir/missing.txt"
      echo "postgres-server: $(cat "$state_dir/missing.txt")" >&2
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
    listen=""
    if [ -n "$tls" ]; then
      make_certificates "$dir/tls"
      if ! port="$(free_port)"; then
        echo "postgres-server: no free TCP port found" >&2
        rm -rf "$dir"
        exit 1
      fi
      listen=127.0.0.1
      # Encrypted connections over TCP only; the socket as before.
      printf '%s\n' "local all all scram-sha-256" "hostssl all all 127.0.0.1/32 scram-sha-256" >"$dir/data/pg_hba.conf"
      printf '%s\n' "ssl = on" "ssl_cert_file = '$dir/tls/server.crt'" "ssl_key_file = '$dir/tls/server.key'" \
        >>"$dir/data/postgresql.conf"
      if [ -n "$server_user" ]; then
        chown -R "$server_user" "$dir/tls" "$dir/data/pg_hba.conf"
      fi
    fi
    # Small and quick: the data is thrown away, so nothing needs to reach the disk. A commit is
    # still in the server's log (in the system's cache) before the client hears of it, so a
    # server stopped as by a crash (kill) keeps every commit it acknowledged.
    cat >>"$dir/data/postgresql.conf" <<EOF
listen_addresses = '$listen'
unix_socket_directories = '$dir/socket'
port = $port
fsync = off
synchronous_commit = on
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
    if [ -n "$tls" ]; then
      printf '%s\n' "tcp_host=localhost" "tcp_port=$port" "root_cert=$dir/tls/root.crt" \
        "other_root_cert=$dir/tls/other-root.crt" >>"$state"
    fi
    echo "postgres-server: running in $dir"
    ;;
  kill)
    [ -f "$state" ] || { echo "postgres-server: no server in $state_dir" >&2; exit 1; }
    bin="$(find_bin)"
    pick_server_user
    as_server_user "$bin/pg_ctl" -D "$(server_dir)/data" -m immediate -w stop >/dev/null
    ;;
  shutdown)
    [ -f "$state" ] || { echo "postgres-server: no server in $state_dir" >&2; exit 1; }
    bin="$(find_bin)"
    pick_server_user
    as_server_user "$bin/pg_ctl" -D "$(server_dir)/data" -m fast -w stop >/dev/null
    ;;
  restart)
    [ -f "$state" ] || { echo "postgres-server: no server in $state_dir" >&2; exit 1; }
    bin="$(find_bin)"
    pick_server_user
    dir="$(server_dir)"
    if ! as_server_user "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null; then
      tail -n 20 "$dir/server.log" >&2 || true
      exit 1
    fi
    ;;
  stop)
    stop_server
    ;;
  *)
    echo "usage: $0 start|kill|shutdown|restart|stop STATE_DIR [--tls]" >&2
    exit 2
    ;;
esac
