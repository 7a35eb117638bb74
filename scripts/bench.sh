#!/usr/bin/env bash
# Builds and runs the benchmarks (a generated shop with a year of business).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build_dir="${KIRN_BENCH_BUILD_DIR:-build-bench}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIRN_BUILD_BENCH=ON -DKIRN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build_dir" --target kirn_bench
"$build_dir/kirn_bench" "$@"
