#!/usr/bin/env bash
# Installs what only the tests need, builds everything, plain and with AddressSanitizer +
# UndefinedBehaviorSanitizer, and runs every test in both builds.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)
tests/install-packages.sh

# playwright-core for the browser test, pinned by tests/browser/package-lock.json.
(cd tests/browser && npm ci --no-audit --no-fund --ignore-scripts >/dev/null)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest -j"$jobs" --output-on-failure)

cmake -S . -B build-san -DSANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-san -j"$jobs"
(cd build-san && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest -j"$jobs" --output-on-failure)

# A short run of every fuzz target (about a minute in all); skipped when clang is missing.
if command -v clang++ >/dev/null 2>&1; then
  fuzz/run.sh 6
else
  echo "fuzz: clang++ is not installed; the short fuzz run is skipped"
fi
