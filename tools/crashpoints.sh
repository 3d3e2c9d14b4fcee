#!/usr/bin/env bash
# Every crash point of every path that writes the game's files: the door and the installer
# killed at each call that changes a file, and failed there with ENOSPC, EIO and EACCES, then
# the next session run and the invariants checked. Prints per path the crash points, the
# faults tried and injected, and in how many runs every invariant held.
#   tools/crashpoints.sh [BUILD_DIR] [gtest filter]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
filter=${2:-*}
[ -d "$build" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target test_crash >/dev/null
CRASH_POINTS=all "$build/tests/test_crash" --gtest_filter="$filter" | tee "$build/crashpoints.log" |
  grep -E '^\[crash\]|^  [a-z0-9_]+#|FAILED|^\[  PASSED'
