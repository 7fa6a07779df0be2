#!/usr/bin/env bash
# colors.sh BUILD_DIR - what the Colors dialog costs, as TSV lines:
#   step     kind  backend  steps  median_ns  worst_ns
#     from a scroll-bar step or a keystroke to the preview drawn (bench_colors),
#     in memory (headless) and on a fresh Xvfb;
#   drag     clock_cpu_ms  x_cpu_ms  moves
#     on-CPU time of the clock and of the X server while a thumb is dragged
#     across its whole track in one second (xdotool, one move every 10 ms).
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
ROOT="$(cd "$HERE/.." && pwd)"
B=${1:-$ROOT/build/default}
. "$ROOT/scripts/xvfb-lib.sh"
. "$ROOT/tests/e2e/dialog_lib.sh"
trap stop_xvfb EXIT
WORK=$(mktemp -d)
fail() { echo "colors.sh: $*" >&2; exit 1; }
geometry() {  # as the end-to-end tests' lib.sh: X Y W H of a window
  local info
  info=$(xwininfo -id "$1")
  X=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  Y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
  W=$(awk '/Width:/ {print $2}' <<<"$info")
  H=$(awk '/Height:/ {print $2}' <<<"$info")
}
sched_ns() { awk '{ s += $1 } END { printf "%.0f", s }' /proc/"$1"/task/*/schedstat; }

echo "kind	backend	steps	median_ns	worst_ns"
WIN16_BACKEND=headless "$B/bench/bench_colors" 2000 | tail -n +2 | sed 's/\t/\theadless\t/'
start_xvfb 1024x768x24
"$B/bench/bench_colors" 2000 | tail -n +2 | sed 's/\t/\txvfb\t/'
stop_xvfb

start_xvfb 1024x768x24
export WINDIR="$WORK"
"$B/src/tavrin" >/dev/null 2>&1 &
PID=$!
clock=""
for i in $(seq 100); do
  clock=$(xdotool search --onlyvisible --name '^TAVRIN$' 2>/dev/null | head -1) && [ -n "$clock" ] && break
  sleep 0.05
done
[ -n "$clock" ] || fail "no clock"
open_colors "$clock"
sleep 0.5  # the deferred set-up, and the first paint settled
at 53 13 78 8 25 "$(( $(dlu_y 8) / 2 ))"
track=$(( $(dlu_x 78) - 3 * 16 ))  # the bar less its two arrows and the thumb
xdotool mousemove "$PX" "$PY" mousedown 1
c0=$(sched_ns "$PID"); x0=$(sched_ns "$XVFB_PID")
moves=100
for i in $(seq $moves); do
  xdotool mousemove $((PX + i * track / moves)) "$PY"
  sleep 0.01
done
c1=$(sched_ns "$PID"); x1=$(sched_ns "$XVFB_PID")
xdotool mouseup 1
echo
echo "drag	clock_cpu_ms	x_cpu_ms	moves"
echo "drag	$(( (c1 - c0) / 1000000 ))	$(( (x1 - x0) / 1000000 ))	$moves"
kill "$PID" 2>/dev/null || true
wait "$PID" 2>/dev/null || true
rm -rf "$WORK"
