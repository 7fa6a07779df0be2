#!/usr/bin/env bash
# The Colors dialog by mouse: Shift+right-click opens it; shortly after it
# shows, its scroll bars stand at the text colour and the preview is drawn
# in the working colours; arrows, a dragged thumb and a typed number change
# the preview at each step; Bkgrd and SAVE colour the clock and write the
# file; Cancel leaves face and file as they were.
. "$(dirname "$0")/lib.sh"
. "$HERE/dialog_lib.sh"

printf '[TAVRIN]\nX=100\nY=100\nFOREGROUND=0 0 255\nBACKGROUND=255 255 0\n' > "$WINDIR/TAVRIN.INI"
TRACE="$WORK/trace.log"
export WIN16_TRACE=gdi WIN16_TRACE_FILE="$TRACE"
start_clock
clock=$(wait_window TAVRIN) || fail "no clock"
RED=(53 13 78 8)
GREEN=(53 31 78 8)
BLUE=(53 49 78 8)
BLUE_EDIT=(137 49 25 12)
RED_EDIT=(137 13 25 12)
previews() { traced 'TextOut.*"TEST 123"'; }

open_colors "$clock"
wait_for 3 preview_shows 0,0,255 255,255,0 || fail "no preview in blue on yellow"
keep_shot colors
mid=$(( $(dlu_y 8) / 2 ))

# The bars were set up at the text colour: red steps up from 0, blue down from 255.
click "${RED[@]}" -3 "$mid"
wait_for 2 drew '1"' || fail "red did not step from 0 to 1"
click "${BLUE[@]}" 3 "$mid"
wait_for 2 drew '254"' || fail "blue did not step from 255 to 254"
wait_for 2 preview_shows 1,0,254 255,255,0 || fail "the preview does not show 1,0,254"

# Dragging green's thumb from 0: every move draws the preview again.
at "${GREEN[@]}" 25 "$mid"
xdotool mousemove "$PX" "$PY" mousedown 1
for step in 1 2 3 4; do
  n=$(previews)
  xdotool mousemove $((PX + step * 12)) "$PY"
  wait_for 2 eval '[ "$(previews)" -gt "$n" ]' || fail "no preview after drag step $step"
done
xdotool mouseup 1
wait_for 2 preview_shows '1,[1-9][0-9]*,254' 255,255,0 || fail "green did not follow the thumb"

# A typed number: blue 128.
click "${BLUE_EDIT[@]}"
xdotool key End BackSpace BackSpace BackSpace type 128
wait_for 2 preview_shows '1,[1-9][0-9]*,128' 255,255,0 || fail "the preview does not show blue 128"
green=$(colours "$WORK/preview.png" $((CX0 + 15)) $((CY0 + 20)) 60 12 | sed -nE 's/^1,([0-9]+),128 .*/\1/p' | head -1)

# Bkgrd, red 0, SAVE: the clock's background turns green-yellow, and the file says so.
click 6 47 32 10
click "${RED_EDIT[@]}"
xdotool key End BackSpace BackSpace BackSpace type 0
wait_for 2 preview_shows "1,$green,128" 0,255,0 || fail "the preview does not show the new background"
click 27 65 32 14
wait_no_title "Tavrin Clock Colors" 5 || fail "SAVE did not end the dialog"
[ "$(key_of TAVRIN BACKGROUND)" = "0 255 0" ] || fail "BACKGROUND is '$(key_of TAVRIN BACKGROUND)'"
[ "$(key_of TAVRIN FOREGROUND)" = "1 $green 128" ] || fail "FOREGROUND is '$(key_of TAVRIN FOREGROUND)'"
wait_for 3 clock_shows "$clock" 0,255,0 || fail "the clock's background is not 0,255,0"

# Cancel after changes: face and file as they were.
saved=$(md5sum <"$WINDIR/TAVRIN.INI")
open_colors "$clock"
wait_for 3 preview_shows "1,$green,128" 0,255,0 || fail "the reopened dialog lost the colours"
click 6 47 32 10
click "${RED_EDIT[@]}"
xdotool key End BackSpace type 9
wait_for 2 preview_shows "1,$green,128" 9,255,0 || fail "no preview of the cancelled change"
click 111 65 32 14
wait_no_title "Tavrin Clock Colors" 5 || fail "Cancel did not end the dialog"
[ "$(md5sum <"$WINDIR/TAVRIN.INI")" = "$saved" ] || fail "Cancel changed the file"
wait_for 3 clock_shows "$clock" 0,255,0 || fail "Cancel changed the clock's background"
clock_shows "$clock" 9,255,0 && fail "the cancelled background reached the clock"
kill -0 "$CLOCK_PID" || fail "the clock died"
echo "PASS"
