#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz and runs each for a number of seconds.
#   fuzz/run.sh [SECONDS] [TARGET...]      (default 60 seconds, every fuzz/*.cpp)
# The libraries are instrumented too, so the fuzzer sees the coverage of the code under test.
# Corpora grow in build-fuzz/corpus/<target>; a crash is kept in build-fuzz/crashes and makes
# the script end with 1. Ends with 2, saying why, when clang is missing.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-60}
shift || true

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ is not installed; the fuzz targets are skipped" >&2
  exit 2
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

cmake -S . -B build-fuzz -DFUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
  >/dev/null || exit 1
build_targets=()
for t in "${targets[@]}"; do build_targets+=("fuzz_$t"); done
cmake --build build-fuzz -j2 --target "${build_targets[@]}" >/dev/null || {
  echo "fuzz: the build failed" >&2
  exit 1
}

mkdir -p build-fuzz/crashes
failed=0
printf '%-16s %10s %12s %8s  %s\n' target seconds executions exec/s result
for t in "${targets[@]}"; do
  corpus=$root/build-fuzz/corpus/$t
  mkdir -p "$corpus"
  log=$root/build-fuzz/$t.log
  UBSAN_OPTIONS=print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
    "$root/build-fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$root/build-fuzz/crashes/$t-" "$corpus" >"$log" 2>&1
  code=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  if [ $code -eq 0 ]; then
    result="no crash"
  else
    result="CRASH (see $log)"
    failed=1
  fi
  printf '%-16s %10s %12s %8s  %s\n' "$t" "$seconds" "${runs:-?}" "${rate:-?}" "$result"
done
exit $failed
