#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them: two shops are generated into a temporary
# folder (ten busy years and the last of those years on its own), then every action runs
# through the program beside its floor. The benchmark lines go to standard error; standard
# output gets the table (action, shop, ours, floor, ratio, ten years over one year).
# Google Benchmark options pass through: scripts/bench.sh --benchmark_filter=report
# KIRN_BENCH_SCALE=0.1 shrinks both shops for a quick look.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh >&2
build_dir="${KIRN_BENCH_BUILD_DIR:-build-bench}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIRN_BUILD_BENCH=ON -DKIRN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build_dir" --target kirn_bench_all >&2
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), load $(cut -d' ' -f1-3 /proc/loadavg)"
QT_QPA_PLATFORM=offscreen "$build_dir/kirn_bench" "$@"
