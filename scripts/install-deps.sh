#!/usr/bin/env bash
# Installs the Debian 12 packages kirn needs to build, run and test. Safe to run again:
# packages already present are left alone. Works as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libsqlite3-dev libgl-dev
  libqt6sql6-psql libpq-dev postgresql postgresql-client openssl
  qt6-charts-dev libqt6opengl6-dev
  qt6-translations-l10n
  libxlsxwriter-dev
  fonts-wqy-zenhei
  poppler-utils unzip
  libcups2-dev cups cups-client printer-driver-cups-pdf
  libbenchmark-dev
  xdg-utils mousepad
  dpkg-dev fakeroot file lintian desktop-file-utils shared-mime-info librsvg2-bin
  libpcsclite-dev pcscd pcsc-tools vsmartcard-vpcd
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  SUDO=""
elif command -v sudo >/dev/null 2>&1; then
  SUDO="sudo"
else
  echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
