#!/usr/bin/env bash
# deps.sh - installs the Debian packages the clock needs to build, test or
# benchmark, skipping those already there.
# Usage: scripts/deps.sh [build|run|test|bench]; run adds a virtual display and
# screenshots to build, test adds the test tools, bench the peer programs. Runs apt-get as root, or through sudo.
set -euo pipefail

BUILD=(cmake g++ make pkg-config libx11-dev libx11-xcb-dev libfreetype-dev libfontconfig-dev libcmark-dev
       fonts-dejavu-core)
TEST=(libgtest-dev libgmock-dev xvfb xauth xdotool x11-utils imagemagick openbox xclip clang
      libclang-rt-14-dev libfuzzer-14-dev desktop-file-utils appstream lintian dpkg-dev man-db)
RUN=(xvfb xauth xdotool x11-utils imagemagick)
BENCH=(valgrind x11-apps dclock wmclock conky-std)

case "${1:-test}" in
  build) want=("${BUILD[@]}") ;;
  run) want=("${BUILD[@]}" "${RUN[@]}") ;;
  test) want=("${BUILD[@]}" "${TEST[@]}") ;;
  bench) want=("${BUILD[@]}" "${TEST[@]}" "${BENCH[@]}") ;;
  *) echo "usage: $0 [build|run|test|bench]" >&2; exit 2 ;;
esac

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ "${#missing[@]}" -eq 0 ] && exit 0

echo "deps.sh: installing ${missing[*]}" >&2
SUDO=()
[ "$(id -u)" -eq 0 ] || SUDO=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
