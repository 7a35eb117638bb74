#!/usr/bin/env bash
# Builds the Debian package of kirn: the executables and the package's files in build/ (or
# $KIRN_BUILD_DIR), then cpack. The package lands in <build dir>/packages/; its path is printed last.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/build.sh --target kirn kirn-card kirn_package_files
build_dir="${KIRN_BUILD_DIR:-build}"
rm -f "$build_dir"/packages/kirn_*.deb
(cd "$build_dir" && cpack -G DEB --config CPackConfig.cmake)
ls "$build_dir"/packages/kirn_*.deb
