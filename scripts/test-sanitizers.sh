#!/usr/bin/env bash
# Builds the program under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/, or
# $KIRN_ASAN_BUILD_DIR) and runs every test there; any finding fails the run. Prints how long the
# pass took.
set -euo pipefail
cd "$(dirname "$0")/.."

started=$(date +%s)
asan_dir="${KIRN_ASAN_BUILD_DIR:-build-asan}"
# Line tables only (-g1): findings still name file and line, and the build is much cheaper.
cmake -S . -B "$asan_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DKIRN_SANITIZE=ON >/dev/null
cmake --build "$asan_dir" -j "${KIRN_JOBS:-2}"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# The crash campaign kills its paths at every fourth write step here (every step in the plain
# build), which keeps the pass's time within bounds.
export KIRN_CRASH_STRIDE="${KIRN_CRASH_STRIDE:-4}"
# The card layer's suite over pcscd runs the same code as tst_cardlayer and mostly waits on the
# daemon; the release pass runs it.
# The PostgreSQL runs (label postgres) repeat suites this pass already runs on SQLite, and the
# concurrency test mostly waits on the server; the release pass runs them.
(cd "$asan_dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j 2 -E '^tst_cardlayer_pcsc$' -LE postgres)
echo "test-sanitizers.sh: sanitizer pass took $(( $(date +%s) - started )) s"
