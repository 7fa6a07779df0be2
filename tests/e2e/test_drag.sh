#!/usr/bin/env bash
# A left-button drag moves the window; it follows the pointer and stays.
. "$(dirname "$0")/lib.sh"

printf '[TAVRIN]\nX=100\nY=120\n' > "$WINDIR/TAVRIN.INI"
export WIN16_TRACE=msg WIN16_TRACE_FILE="$WORK/trace.log"
start_clock
win=$(wait_window TAVRIN) || fail "no TAVRIN window"
geometry "$win"
[ "$X" = 100 ] && [ "$Y" = 120 ] || fail "start position $X,$Y, want 100,120"

xdotool mousemove 110 130; sleep 0.2
xdotool mousedown 1; sleep 0.2
for step in 1 2 3 4 5; do
  xdotool mousemove $((110 + step * 30)) $((130 + step * 20)); sleep 0.1
done
at() { geometry "$win"; [ "$X" = "$1" ] && [ "$Y" = "$2" ]; }
wait_for 3 at 250 220 || fail "window at $X,$Y during the drag, want 250,220"
note "during the drag: $X,$Y"
# After the release the pointer moves on alone: the window stays.
xdotool mouseup 1; sleep 0.3
xdotool mousemove 500 500; sleep 0.3
at 250 220 || fail "window at $X,$Y after the drag, want 250,220"
kill -0 "$CLOCK_PID" || fail "clock died"
# Each move reached the window procedure as WM_MOVE with the client origin
# (outer corner + 1): the last one says 251, 221.
last=$(grep 'WM_MOVE' "$WORK/trace.log" | tail -1)
note "last move: $last"
grep -q 'lParam=0x00dd00fb' <<<"$last" || fail "last WM_MOVE is not 251,221: $last"
echo "PASS"
