#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest, then builds and
# checks the Debian package.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/build.sh
build_dir="${KIRN_BUILD_DIR:-build}"
(cd "$build_dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j 2)

./scripts/check-package.sh
