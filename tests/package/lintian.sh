#!/usr/bin/env bash
# The Debian package of a build passes lintian without an error or a warning: cpack packs the
# programs as built (into a temporary directory), lintian judges the .deb.
#   tests/package/lintian.sh BUILD_DIR [CPACK]   (ends with 77, skipped, when lintian is missing)
set -euo pipefail
build=$1
cpack=${2:-cpack}
command -v lintian >/dev/null || { echo "lintian is not installed"; exit 77; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$cpack" --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || {
  cat "$out/cpack.log"
  exit 1
}
deb=$(ls "$out"/*.deb)
echo "lintian $(basename "$deb")"
lintian --fail-on error,warning "$deb"
