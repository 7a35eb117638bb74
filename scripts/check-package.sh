#!/usr/bin/env bash
# Checks the Debian package as a shop would get it: builds it, checks its fields, dependencies and
# files, installs it into a fresh root, runs the installed program, validates the desktop entry
# and the document type, runs lintian (no errors allowed), then removes the package and checks
# that the shops created meanwhile are still there.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${KIRN_BUILD_DIR:-build}"
./scripts/package.sh >/dev/null
deb=$(ls "$build_dir"/packages/kirn_*.deb)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-package: FAIL: $*" >&2; exit 1; }
step() { echo "check-package: $*"; }

step "fields of $deb"
[ "$(dpkg-deb -f "$deb" Package)" = kirn ] || fail "package name"
version=$(dpkg-deb -f "$deb" Version)
project_version=$(sed -n 's/^project(kirn VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ "$version" = "$project_version" ] || fail "version $version, project $project_version"
changelog_version=$(sed -n '1s/^kirn (\(.*\)).*/\1/p' data/packaging/changelog.in)
[ "$changelog_version" = "$version" ] || fail "newest changelog entry is $changelog_version, package $version"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture"

step "dependencies"
depends=$(dpkg-deb -f "$deb" Depends)
echo "  Depends: $depends"
dependency_names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/([^)]*)//; s/^ *//; s/ *$//')
has_dependency() { grep -qxF -- "$1" <<<"$dependency_names"; }
# What is loaded at run time without being linked.
for dep in libqt6sql6-sqlite fonts-wqy-zenhei xdg-utils; do
  has_dependency "$dep" || fail "Depends lacks $dep"
done
# The package that holds a file (the same file may be known under /lib or /usr/lib).
owning_package() {
  local path
  for path in "$1" "$(readlink -f "$1")" "/usr$1" "${1#/usr}"; do
    [ -n "$path" ] && dpkg -S "$path" 2>/dev/null | head -n1 | cut -d: -f1 && return
  done
  true
}
# Every library the executables link comes from a package the package depends on.
dpkg-deb -x "$deb" "$work/unpacked"
for exe in "$work"/unpacked/usr/bin/*; do
  for soname in $(readelf -d "$exe" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(ldd "$exe" | awk -v name="$soname" '$1 == name { print $3 }')
    owner=$(owning_package "$path")
    [ -n "$owner" ] || fail "no package of this machine holds $soname, needed by ${exe##*/}"
    has_dependency "$owner" || fail "${exe##*/} needs $soname from $owner, which Depends lacks"
  done
done
# Every dependency, with its version, is met by the packages of this Debian machine.
dpkg-checkbuilddeps -d "$depends" /dev/null || fail "dependencies not met on this machine"

step "files"
dpkg-deb -c "$deb" | awk '{print $1, $6}' | sed 's#\./#/#' >"$work/contents"
for entry in "-rwxr-xr-x /usr/bin/kirn" "-rwxr-xr-x /usr/bin/kirn-card" \
             "-rw-r--r-- /usr/share/kirn/help.htm" "-rw-r--r-- /usr/share/kirn/desktop.bmp" \
             "-rw-r--r-- /usr/share/applications/kirn.desktop" \
             "-rw-r--r-- /usr/share/mime/packages/tavilo-krn.xml" \
             "-rw-r--r-- /usr/share/icons/hicolor/scalable/apps/kirn.svg" \
             "-rw-r--r-- /usr/share/icons/hicolor/48x48/apps/kirn.png" \
             "-rw-r--r-- /usr/share/icons/hicolor/128x128/apps/kirn.png" \
             "-rw-r--r-- /usr/share/man/man1/kirn.1.gz" "-rw-r--r-- /usr/share/man/man1/kirn-card.1.gz" \
             "-rw-r--r-- /usr/share/doc/kirn/copyright" "-rw-r--r-- /usr/share/doc/kirn/changelog.gz"; do
  grep -qxF -- "$entry" "$work/contents" || fail "package lacks $entry"
done
! grep -v '^d' "$work/contents" | grep -qvE ' /usr/(bin|share)/' || fail "files outside /usr/bin and /usr/share"

step "install into a fresh root"
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(fakeroot)
dpkg_root() { PATH="$PATH:/usr/sbin:/sbin" "${as_root[@]}" dpkg --force-not-root --root="$root" --log=/dev/null "$@"; }
# The fresh root holds no libraries; the dependencies were checked against this machine above.
dpkg_root --force-depends -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i"; }
dpkg_root -s kirn | grep -qx 'Status: install ok installed' || fail "dpkg does not list kirn as installed"
file "$root/usr/bin/kirn" | grep -q 'stripped' && ! file "$root/usr/bin/kirn" | grep -q 'not stripped' \
  || fail "kirn is not stripped"

step "run the installed program"
kirn="$root/usr/bin/kirn"
# No display: --version and --init must not need one.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$kirn" --version)
[ "$out" = "kirn $version" ] || fail "kirn --version printed '$out'"
shop="$work/shop"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$kirn" --home "$shop" --init --demo
for f in kirn.ini kirnhair.db ICPWD.db help.htm; do [ -s "$shop/$f" ] || fail "--init --demo made no $f"; done
# An installed copy keeps its shop in the user's data folder, even where it may write itself.
env -u KIRN_HOME XDG_DATA_HOME="$work/xdg" "$kirn" --init >/dev/null
[ -s "$work/xdg/kirn/kirn.ini" ] || fail "installed kirn --init did not use \$XDG_DATA_HOME/kirn"
[ ! -e "$root/usr/bin/kirn.ini" ] || fail "installed kirn wrote beside itself"
env -u KIRN_HOME XDG_DATA_HOME="$work/xdg" "$root/usr/bin/kirn-card" create card1 >/dev/null
[ -n "$(ls -A "$work/xdg/kirn/cards")" ] || fail "installed kirn-card did not use \$XDG_DATA_HOME/kirn"
"$root/usr/bin/kirn-card" --home "$shop" list >/dev/null
# A user without a shop: the program waits in its offer of a new shop instead of ending.
status=0
env -u KIRN_HOME XDG_DATA_HOME="$work/fresh" QT_QPA_PLATFORM=offscreen timeout 10 "$kirn" >"$work/first.log" 2>&1 \
  || status=$?
[ "$status" -eq 124 ] || fail "first start of a new user ended with $status: $(cat "$work/first.log")"
# Start-up failures are written to standard error before their message box waits as well.
! grep -q '^kirn: ' "$work/first.log" || fail "first start of a new user failed: $(cat "$work/first.log")"
[ ! -e "$work/fresh/kirn/kirn.ini" ] || fail "first start created a shop without asking"

step "desktop entry and document type"
desktop-file-validate "$root/usr/share/applications/kirn.desktop"
grep -qx 'Icon=kirn' "$root/usr/share/applications/kirn.desktop" || fail "desktop entry icon"
grep -qx 'MimeType=application/x-tavilo-krn;' "$root/usr/share/applications/kirn.desktop" || fail "desktop entry MIME type"
mkdir -p "$work/mime/packages"
cp "$root/usr/share/mime/packages/tavilo-krn.xml" "$work/mime/packages/"
update-mime-database "$work/mime" >/dev/null 2>&1 || fail "update-mime-database refused the MIME type"
grep -q '<glob pattern="\*\.krn"' "$work/mime/application/x-tavilo-krn.xml" || fail "MIME database has no *.krn type"

step "lintian"
lintian --fail-on error --allow-root --tag-display-limit 0 "$deb"

step "remove the package"
dpkg_root --purge kirn >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg --purge"; }
left=$(find "$root" -path "$root/var" -prune -o -type f -print)
[ -z "$left" ] || fail "files left after purge: $left"
for f in kirn.ini kirnhair.db ICPWD.db; do
  [ -s "$shop/$f" ] && [ -s "$work/xdg/kirn/$f" ] || fail "removing the package lost $f of a shop"
done
step "ok: $deb"
