#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian machine (once; quick when all is there).
set -euo pipefail
# The real clients and hosts the tests play against: telnet and OpenSSH for callers, GlusterFS for
# nodes on several machines, man for the manual pages, dpkg-dev for the package, strace to kill
# the programs at each call that changes the game's files.
packages=(build-essential cmake pkg-config libgtest-dev libvterm-dev libsdl2-dev libpng-dev
  clang libclang-rt-14-dev tmux console-setup-linux telnet openssh-server openssh-client
  glusterfs-server glusterfs-client man-db groff-base dpkg-dev strace)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
