#!/usr/bin/env bash
# Builds DOCKLOG, writes the sample game into build/game (once) and runs the IGM there as a
# local session on node 1, the way the host game would start it.
set -euo pipefail
cd "$(dirname "$0")"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target docklog_exe mkgame
if [ ! -x build/docklog ] || [ ! -x build/mkgame ]; then
  echo "DOCKLOG is not yet built." >&2
  exit 1
fi
[ -d build/game ] || build/mkgame build/game
cp build/docklog build/game/
cd build/game
exec ./docklog 1 /L
