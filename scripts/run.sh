#!/usr/bin/env bash
# run.sh - installs what is missing, builds the clock and starts it.
# With a display ($DISPLAY) the clock runs there until you close it (any
# arguments go to the program). Without one, it runs on a private Xvfb for a
# few seconds, and a screenshot of its face is saved to build/tavrin-face.png.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run

cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target tavrin
BIN="$PWD/build/default/src/tavrin"

if [ -n "${DISPLAY:-}" ]; then
  exec "$BIN" "$@"
fi

SHOT="$PWD/build/tavrin-face.png"
. scripts/xvfb-lib.sh
start_xvfb 640x480x24
"$BIN" "$@" &
CLOCK=$!
trap 'kill $CLOCK 2>/dev/null; stop_xvfb' EXIT

win=""
for _ in $(seq 100); do
  win=$(xdotool search --class TAVRIN 2>/dev/null | head -1) && [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "run.sh: the clock's window did not appear" >&2; exit 1; }
echo "The clock runs on the private display $DISPLAY; letting it tick for 4 s..."
sleep 4
import -display "$DISPLAY" -window "$win" "$SHOT"
echo "Screenshot of the face: $SHOT"
