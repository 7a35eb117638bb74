#!/usr/bin/env bash
# Builds kirn, creates a demo home folder on first use and starts the program on it.
# The home folder is $KIRN_HOME, or ~/kirn-demo.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/build.sh --target kirn kirn-card
build_dir="${KIRN_BUILD_DIR:-build}"
home="${KIRN_HOME:-$HOME/kirn-demo}"
if [ ! -f "$home/kirnhair.db" ]; then
  "$build_dir/kirn" --home "$home" --init --demo
fi
exec "$build_dir/kirn" --home "$home"
