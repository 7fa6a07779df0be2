#!/usr/bin/env bash
# colors.sh BUILD_DIR - what the Colors dialog costs, as TSV lines:
#   kind  backend  steps  median_ns  worst_ns
#     from a scroll-bar step or a keystroke to the preview drawn (bench_colors),
#     in memory (headless) and on Xvfb;
#   drag  clock_cpu_ms  x_cpu_ms  moves
#     on-CPU time of the clock and of the X server while a thumb is dragged
#     across its whole track in about a second (one move every 10 ms).
# The end-to-end tests' helpers give the private X server and the clock.
BENCH="$(cd "$(dirname "$0")" && pwd)"
B=${1:-$BENCH/../build/default}
export TAVRIN_BINARY="$B/src/tavrin"
. "$BENCH/../tests/e2e/lib.sh"
. "$BENCH/../tests/e2e/dialog_lib.sh"
sched_ns() { awk '{ s += $1 } END { printf "%.0f", s }' /proc/"$1"/task/*/schedstat; }

echo "kind	backend	steps	median_ns	worst_ns"
WIN16_BACKEND=headless "$B/bench/bench_colors" 2000 | tail -n +2 | sed 's/\t/\theadless\t/'
"$B/bench/bench_colors" 2000 | tail -n +2 | sed 's/\t/\txvfb\t/'

start_clock
clock=$(wait_window TAVRIN) || fail "no clock"
open_colors "$clock"
wait_for 3 preview_shows 0,0,0 255,255,255 || fail "no preview"
at 53 13 78 8 25 "$(( $(dlu_y 8) / 2 ))"
track=$(( $(dlu_x 78) - 3 * 16 ))  # the bar less its two arrows and the thumb
xdotool mousemove "$PX" "$PY" mousedown 1
c0=$(sched_ns "$CLOCK_PID"); x0=$(sched_ns "$XVFB_PID")
moves=100
for i in $(seq $moves); do
  xdotool mousemove $((PX + i * track / moves)) "$PY"
  sleep 0.01
done
c1=$(sched_ns "$CLOCK_PID"); x1=$(sched_ns "$XVFB_PID")
xdotool mouseup 1
echo
echo "drag	clock_cpu_ms	x_cpu_ms	moves"
echo "drag	$(( (c1 - c0) / 1000000 ))	$(( (x1 - x0) / 1000000 ))	$moves"
