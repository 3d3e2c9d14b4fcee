#!/usr/bin/env bash
# Every crash point of every path that writes the game's files: the door and the installer
# killed at each call that changes a file, and failed there with ENOSPC, EIO and EACCES, then
# the next session run and the invariants checked; two replies at once with one appender
# stalled; and, as root where GlusterFS runs, the mail paths on two mounts of one volume.
# Prints per path the crash points, the faults tried and injected, and in how many runs every
# invariant held; a path that waits on work not yet landed is marked expected to fail.
#   tools/crashpoints.sh [BUILD_DIR] [gtest filter]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
filter=${2:-*}
[ -d "$build" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target test_crash test_gluster >/dev/null
shown='^\[crash\]|^  [a-zA-Z0-9_]+#|^  stall|FAILED|^\[  PASSED|SKIPPED \]'
status=0
CRASH_POINTS=all "$build/tests/test_crash" --gtest_filter="$filter" | tee "$build/crashpoints.log" |
  grep -E "$shown" || status=1
if [ "$filter" = "*" ]; then
  CRASH_POINTS=all "$build/tests/test_gluster" --gtest_filter="TwoMountsMailCrash.*" |
    tee -a "$build/crashpoints.log" | grep -E "$shown" || status=1
fi
exit $status
