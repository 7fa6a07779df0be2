#!/usr/bin/env bash
# CLONES 3 starts clones 1, 2 and 3 with their titles and staggered places;
# WM_DESTROY posted from another process ends one clone and no other.
. "$(dirname "$0")/lib.sh"
: "${WIN16_POST:?set WIN16_POST to the posting tool}"

font_measures
printf '[TAVRIN]\nCLONES=3\n' > "$WINDIR/TAVRIN.INI"
start_clock
first=$(wait_window TAVRIN) || fail "no first instance"
for n in 1 2 3; do
  w=$(wait_window "TAVRIN$n" 15) || fail "clone $n did not appear"
  geometry "$w"
  note "clone $n at $X,$Y"
  [ "$X" = $((n * CW)) ] && [ "$Y" = $((n * LH)) ] || fail "clone $n at $X,$Y, want $((n * CW)),$((n * LH))"
done
# No clone started clones of its own: exactly four windows.
count=$(xdotool search --onlyvisible --class '^TAVRIN$' | wc -l)
[ "$count" = 4 ] || fail "$count clock windows, want 4"

pid2=$(xdotool getwindowpid "$(wait_window TAVRIN2)")
"$WIN16_POST" TAVRIN TAVRIN2 0x0002 || fail "posting WM_DESTROY failed"
wait_gone "$pid2" 10 || fail "clone 2 did not end"
sleep 0.5
wait_window TAVRIN1 1 >/dev/null || fail "clone 1 went away too"
wait_window TAVRIN3 1 >/dev/null || fail "clone 3 went away too"
kill -0 "$CLOCK_PID" || fail "the first instance went away"

# A message whose parameters could carry a pointer is refused on both sides.
"$WIN16_POST" TAVRIN TAVRIN1 0x000C 0 12345 && fail "WM_SETTEXT was posted across processes"
echo "PASS"
