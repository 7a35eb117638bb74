#!/usr/bin/env bash
# Fuzzes the parsers of untrusted input (tests/fuzz/fuzz_*.cpp: the GBK helpers, the INI reader,
# the amount, points and date parsers, the simulated card file reader) with clang's libFuzzer,
# under AddressSanitizer and UndefinedBehaviorSanitizer, each for KIRN_FUZZ_SECONDS seconds
# (default 10). Inputs found are kept in build-fuzz/corpus/<name> and grow the next run; a
# failing input is written to build-fuzz/crash-* and fails the run.
#
# Longer by hand, e.g. an hour on the card file reader:
#   KIRN_FUZZ_SECONDS=3600 scripts/fuzz.sh cardfile
# Replay a failing input: build-fuzz/fuzz_cardfile build-fuzz/crash-<hash>
#
# Without clang's fuzzer runtime the same targets still run as seeded loops in the test suite.
set -euo pipefail
cd "$(dirname "$0")/.."

out="${KIRN_FUZZ_BUILD_DIR:-build-fuzz}"
seconds="${KIRN_FUZZ_SECONDS:-10}"
cxx="${KIRN_FUZZ_CXX:-clang++}"

if ! command -v "$cxx" >/dev/null 2>&1 \
   || ! echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long){return 0;}' \
        | "$cxx" -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null; then
  echo "fuzz.sh: $cxx with libFuzzer is not installed (clang, libclang-rt-14-dev); the fuzz targets ran as seeded loops in the test suite only"
  exit 0
fi

# Each target with the sources it takes apart.
declare -A sources=(
  [gbk]="core/text/Gbk.cpp"
  [ini]="core/config/IniFile.cpp core/app/PrivateFiles.cpp core/text/Gbk.cpp"
  [amounts]="cards/windows/CardMoneyRules.cpp core/text/Money.cpp core/ui/DisplayFormat.cpp"
  [cardfile]="cardlayer/SimulatedCard.cpp cardlayer/SimulatedCardStore.cpp cardlayer/CardDevice.cpp cardlayer/CardLayout.cpp core/app/PrivateFiles.cpp core/text/Gbk.cpp"
)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(gbk ini amounts cardfile)

mkdir -p "$out"
qt_flags=$(pkg-config --cflags Qt6Core)
qt_libs=$(pkg-config --libs Qt6Core)
started=$(date +%s)
for name in "${targets[@]}"; do
  [ -n "${sources[$name]:-}" ] || { echo "fuzz.sh: no target $name" >&2; exit 1; }
  # shellcheck disable=SC2086
  "$cxx" -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -Icore -I. -Icards -Itests/fuzz $qt_flags "tests/fuzz/fuzz_$name.cpp" ${sources[$name]} $qt_libs \
    -o "$out/fuzz_$name"
  mkdir -p "$out/corpus/$name"
  echo "fuzz.sh: fuzz_$name for ${seconds} s"
  status=0
  (cd "$out" && ASAN_OPTIONS="detect_leaks=0:halt_on_error=1" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
    "./fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      "corpus/$name" "../tests/fuzz/seeds/$name" >"fuzz_$name.log" 2>&1) || status=$?
  grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|SUMMARY)|does not hold' "$out/fuzz_$name.log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$out/fuzz_$name.log"
    echo "fuzz.sh: fuzz_$name failed (log: $out/fuzz_$name.log)" >&2
    exit 1
  fi
done
echo "fuzz.sh: every input held; fuzzing took $(( $(date +%s) - started )) s"
