#!/usr/bin/env bash
# The first instance, with no settings file, stands at 4, 4 with the clock and
# the alphabetic date, and ticks once a second.
. "$(dirname "$0")/lib.sh"

font_measures
start_clock
win=$(wait_window TAVRIN) || fail "no TAVRIN window"
geometry "$win"
note "first instance at $X,$Y size ${W}x$H, charWidth $CW"
[ "$X" = 4 ] && [ "$Y" = 4 ] || fail "position $X,$Y, want 4,4"
# 15 character widths, or more where the date and time need it.
[ "$W" -ge $((15 * CW)) ] && [ "$H" = $((LH + 3)) ] || fail "face ${W}x$H, want 15 widths of $CW, one line"
[ -e "$WINDIR/TAVRIN.INI" ] && fail "starting must not write the settings file"

# The face changes as the seconds go (the colon blinks): a picture, then one
# that differs from it, then one that differs again.
changed() { snapshot "$win" "$WORK/$2.png" && differ "$WORK/$1.png" "$WORK/$2.png"; }
today=$(date +%F)
snapshot "$win" "$WORK/a.png"
wait_for 3 changed a b || fail "the face did not change within a second"
wait_for 3 changed b c || fail "the face did not change in the next second"
# ...in the time, where the colon is: the date on the left stays as it was.
# The line is centred, and on the days when it is a pixel wider with the
# colon than with the blank it moves by a pixel each second; so the date of
# a must be that of b or of c, whichever shows the same one of the two (b
# and c each come an odd number of seconds after the picture before, or two
# seconds when a minute turned between, which cannot happen twice in three
# seconds). Not across midnight, when the date itself turns.
date_w=$((W * 3 / 5))
for p in a b c; do convert "$WORK/$p.png" -crop "${date_w}x$H+0+0" "$WORK/$p-date.png"; done
if [ "$(date +%F)" = "$today" ] && differ "$WORK/a-date.png" "$WORK/b-date.png" &&
  differ "$WORK/a-date.png" "$WORK/c-date.png"; then
  fail "the date part changed within two seconds"
fi

# The border is the platform's one-pixel black frame.
for at in "0 0" "$((W - 1)) 0" "0 $((H - 1))" "$((W - 1)) $((H - 1))" "$((W / 2)) 0"; do
  px=$(pixel "$WORK/a.png" $at)
  [ "$px" = "0,0,0" ] || fail "border pixel at $at is $px, not black"
done
px=$(pixel "$WORK/a.png" 2 2)
[ "$px" = "255,255,255" ] || fail "background at 2,2 is $px, not white"

# With the clock alone the face is 6 character widths wide (or what the time
# needs), one line high.
kill "$CLOCK_PID"; wait_gone "$CLOCK_PID" || fail "clock did not end on TERM"
printf '[TAVRIN]\r\nDATE=NO\r\n' > "$WINDIR/TAVRIN.INI"
start_clock
win=$(wait_window TAVRIN) || fail "no window for the clock-only face"
geometry "$win"
[ "$W" -ge $((6 * CW)) ] && [ "$H" = $((LH + 3)) ] || fail "clock only: ${W}x$H, want $((6 * CW))x$((LH + 3)) or wider"
echo "PASS"
