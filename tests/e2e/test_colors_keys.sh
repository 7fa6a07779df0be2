#!/usr/bin/env bash
# The Colors dialog by keyboard: it opens with the focus in the red field;
# typed numbers and Tab to the next field change the preview; Escape drops
# them; Enter is OK, which colours the clock and leaves the file alone.
. "$(dirname "$0")/lib.sh"
. "$HERE/dialog_lib.sh"

printf '[TAVRIN]\nX=100\nY=100\nFOREGROUND=0 0 255\nBACKGROUND=255 255 0\n' > "$WINDIR/TAVRIN.INI"
saved=$(md5sum <"$WINDIR/TAVRIN.INI")
start_clock
clock=$(wait_window TAVRIN) || fail "no clock"

# Escape after typing: nothing reaches the clock.
open_colors "$clock"
wait_for 3 preview_shows 0,0,255 255,255,0 || fail "no preview in blue on yellow"
xdotool key End BackSpace type 200
wait_for 2 preview_shows 200,0,255 255,255,0 || fail "typing in the focused red field did not show"
xdotool key Escape
wait_no_title "Tavrin Clock Colors" 5 || fail "Escape did not end the dialog"
clock_shows "$clock" 200,0,255 && fail "the cancelled text colour reached the clock"

# Red 200, Tab, green 77 (Tab selected the old text), Enter.
open_colors "$clock"
wait_for 3 preview_shows 0,0,255 255,255,0 || fail "no preview in blue on yellow"
xdotool key End BackSpace type 200
xdotool key Tab type 77
wait_for 2 preview_shows 200,77,255 255,255,0 || fail "the preview does not show 200,77,255"
xdotool key Return
wait_no_title "Tavrin Clock Colors" 5 || fail "Enter did not end the dialog"
wait_for 3 clock_shows "$clock" 200,77,255 || fail "the clock's text is not 200,77,255"
[ "$(md5sum <"$WINDIR/TAVRIN.INI")" = "$saved" ] || fail "OK changed the settings file"
echo "PASS"
