#!/usr/bin/env bash
# Installs what only the tests need, before run-tests.sh builds: the real clients and servers the
# end-to-end tests play against (telnet, OpenSSH, GlusterFS), man for the manual pages, clang for
# the fuzz targets, lintian for the Debian package, strace and tmux for playing a program by hand
# or failing its system calls, Chromium, Node.js and npm for the browser test. Quick when all is
# there.
# The tests start their own sshd and glusterd on their own ports, so no service these packages
# bring may start: policy-rc.d refuses every start while apt runs, and a service that systemd
# would start at boot is disabled again for the packages installed here.
set -euo pipefail
packages=(clang libclang-rt-14-dev telnet openssh-server openssh-client glusterfs-server
  glusterfs-client man-db groff-base lintian strace tmux chromium)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Any Node.js and npm will do (Debian's npm clashes with other builds of nodejs).
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "test packages: installing ${missing[*]} (their services are kept from starting)"

policy=/usr/sbin/policy-rc.d
kept=""
if [ -e "$policy" ]; then
  kept=$(mktemp)
  $sudo cp -p "$policy" "$kept"
fi
put_policy_back() {
  if [ -n "$kept" ]; then
    $sudo cp -p "$kept" "$policy"
    rm -f "$kept"
  else
    $sudo rm -f "$policy"
  fi
}
trap put_policy_back EXIT
printf '#!/bin/sh\n# run-tests.sh: the tests start their own servers.\nexit 101\n' |
  $sudo tee "$policy" >/dev/null
$sudo chmod 755 "$policy"

export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}" </dev/null

# Under systemd the units stay enabled for the next boot: not on a machine that only ran tests.
if [ -d /run/systemd/system ]; then
  for p in "${missing[@]}"; do
    case "$p" in
      openssh-server) $sudo systemctl disable --now ssh.service ssh.socket 2>/dev/null || true ;;
      glusterfs-server) $sudo systemctl disable --now glusterd.service 2>/dev/null || true ;;
    esac
  done
fi
