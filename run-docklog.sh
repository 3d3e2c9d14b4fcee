#!/usr/bin/env bash
# Builds the three programs (docklog, dockcfg, scroller) and mkgame, writes a sample game and runs
# the IGM there on node 1, the way the host game would start it.
#   ./run-docklog.sh               the sysop plays at this terminal (a local session, build/game)
#   ./run-docklog.sh --telnet [P]  a remote caller: waits for `telnet 127.0.0.1 P` (P 2323 by
#                                  default) while this terminal is the sysop's console
#                                  (build/game-remote, whose INFO.1 puts the caller on COM1)
#   ./run-docklog.sh --web [P]     the same for a caller in a web browser at http://127.0.0.1:P/
#                                  (P 8080 by default)
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
mode=local
port=2323
case "${1:-}" in
  "") ;;
  --telnet) mode=telnet; port="${2:-2323}" ;;
  --web) mode=web; port="${2:-8080}" ;;
  *) echo "usage: $0 [--telnet [PORT] | --web [PORT]]" >&2; exit 2 ;;
esac
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target docklog_exe dockcfg_exe scroller_exe mkgame web_page
for program in docklog dockcfg scroller mkgame; do
  if [ ! -x "build/$program" ]; then
    echo "build/$program is not built." >&2
    exit 1
  fi
done
if [ "$mode" = local ]; then
  [ -d build/game ] || build/mkgame build/game
  cp build/docklog build/game/
  cd build/game
  exec ./docklog 1 /L
fi
[ -d build/game-remote ] || build/mkgame build/game-remote --remote
cp build/docklog build/game-remote/
cd build/game-remote
if [ "$mode" = web ]; then
  echo "Waiting for the caller: open http://127.0.0.1:$port/ in a web browser"
  PC_WEB_DIR="$root/build/web" PC_COM1="ws:127.0.0.1:$port" exec ./docklog 1
fi
echo "Waiting for the caller: telnet 127.0.0.1 $port"
PC_COM1="listen:127.0.0.1:$port,telnet,utf8" exec ./docklog 1
