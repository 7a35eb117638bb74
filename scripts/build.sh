#!/usr/bin/env bash
# Installs what is missing and builds kirn into build/ (or $KIRN_BUILD_DIR). Extra arguments are
# passed to the build (for example a target name: scripts/build.sh --target kirn).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
build_dir="${KIRN_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" "$@"
