#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest (among them the
# crash, card-removal and bad-input campaigns, tests/campaigns, and the fuzz targets as seeded
# loops); then builds the program a second time under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/, or $KIRN_ASAN_BUILD_DIR) and runs every test again
# there, stopping at the first finding; then fuzzes the parsers with libFuzzer for a bounded time
# (scripts/fuzz.sh); last it builds and checks the Debian package.
# KIRN_SKIP_SANITIZERS=1 leaves the sanitizer pass out (for a quick local run; CI runs it).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/build.sh
build_dir="${KIRN_BUILD_DIR:-build}"
# The benchmarks are built (not run) in the same tree: only their own sources compile.
cmake -S . -B "$build_dir" -DKIRN_BUILD_BENCH=ON >/dev/null
cmake --build "$build_dir" --target kirn_bench_all
# CTest starts the PostgreSQL test server before the suites that run on it and stops it after
# them; should CTest itself be stopped, the server goes with this script.
trap './scripts/postgres-server.sh stop "$build_dir/postgres-test-server" >/dev/null 2>&1 || true' EXIT
(cd "$build_dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j 2)

if [ "${KIRN_SKIP_SANITIZERS:-0}" = "1" ]; then
  echo "test.sh: sanitizer pass skipped (KIRN_SKIP_SANITIZERS=1)"
else
  ./scripts/test-sanitizers.sh
fi

./scripts/fuzz.sh

./scripts/check-package.sh
