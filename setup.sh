#!/usr/bin/env bash
# Installs what building and running the programs need on a Debian machine (once; quick when all
# is there). What only the tests need (their servers and clients, the fuzzers' compiler) is
# installed by run-tests.sh itself.
set -euo pipefail
# console-setup-linux: the scroller's 8 x 8 font; dpkg-dev: cpack's Debian package.
packages=(build-essential cmake pkg-config libgtest-dev libvterm-dev libsdl2-dev libpng-dev
  console-setup-linux dpkg-dev)
# The ws: line: Boost.Beast for its server, fonts-pc for the page's VGA font.
packages+=(libboost-dev fonts-pc)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm fetches the page's terminal emulator at build time (web/package-lock.json); any npm will do.
command -v npm >/dev/null 2>&1 || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}" </dev/null
