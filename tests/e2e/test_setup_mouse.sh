#!/usr/bin/env bash
# The Setup dialog by mouse: it opens beside the clock while the face ticks
# on; the time format with SAVE, the readings with OK, a stepped drive with
# SAVE and a typed location with OK each do what the dialog says.
. "$(dirname "$0")/lib.sh"
. "$HERE/dialog_lib.sh"

printf '[TAVRIN]\nX=100\nY=100\n' > "$WINDIR/TAVRIN.INI"
TRACE="$WORK/trace.log"
export WIN16_TRACE=gdi WIN16_TRACE_FILE="$TRACE"
start_clock
clock=$(wait_window TAVRIN) || fail "no clock"
geometry "$clock"
CW=$((W / 15)); LH=$((H - 3)); CLOCK_X=$X; CLOCK_Y=$Y

open_setup() {
  right_click "$clock"
  dlg=$(wait_title "Tavrin Clock Setup") || fail "the Setup dialog did not open"
  dialog_units "$dlg" 188 122
}
closed() { wait_no_title "Tavrin Clock Setup" 5 || fail "the dialog stayed open"; }

# Beside the clock: as Windows places a template's rectangle, the dialog's
# client area stands at its place in the clock's client area.
open_setup
note "base units $BX x $BY"
want_x=$((CLOCK_X + 1 + $(dlu_x 14))); want_y=$((CLOCK_Y + 1 + $(dlu_y 47)))
[ "$CX0,$CY0" = "$want_x,$want_y" ] || fail "dialog's client area at $CX0,$CY0, want $want_x,$want_y"
keep_shot setup
# The face goes on ticking, once a second.
before=$(face_draws)
wait_for 5 eval '[ "$(face_draws)" -ge $((before + 2)) ]' || fail "the face stopped while the dialog is open"
grep -q 'DrawText.*[ap]m ' "$TRACE" && fail "a 12-hour time before it was chosen"

# "12 hr Clock", SAVE: the face turns to 12-hour time and the file says so.
click 6 41 48 13
click 4 82 35 14
closed
[ "$(key_of TAVRIN TIME)" = 12 ] || fail "TIME is '$(key_of TAVRIN TIME)', want 12"
[ "$(key_of TAVRIN DRIVE)" = C ] || fail "SAVE did not write DRIVE"
wait_for 3 grep -q 'DrawText.*[ap]m ' "$TRACE" || fail "the face does not show 12-hour time"

# Memory and Disk, OK: two lines high, and the file is untouched.
saved=$(md5sum <"$WINDIR/TAVRIN.INI")
open_setup
click 60 26 38 10
click 60 36 29 10
click 26 100 35 14
closed
wait_for 3 eval 'geometry "$clock"; [ "$H" = $((2 * LH + 5)) ]' ||
  fail "face is $H high, want $((2 * LH + 5))"
[ "$W" -ge $((15 * CW)) ] || fail "face is $W wide, want at least $((15 * CW))"
[ "$(md5sum <"$WINDIR/TAVRIN.INI")" = "$saved" ] || fail "OK changed the settings file"

# Two steps right on the drive bar, SAVE: DRIVE=E.
open_setup
click 103 28 32 10 -3 "$(( $(dlu_y 10) / 2 ))"
wait_for 2 drew "D\"" || fail "the drive letter did not step to D"
click 103 28 32 10 -3 "$(( $(dlu_y 10) / 2 ))"
wait_for 2 drew "E\"" || fail "the drive letter did not step to E"
click 4 82 35 14
closed
[ "$(key_of TAVRIN DRIVE)" = E ] || fail "DRIVE is '$(key_of TAVRIN DRIVE)', want E"

# A typed location, OK: the clock moves there; the file keeps the old place.
open_setup
click 150 24 26 12
xdotool key End BackSpace BackSpace BackSpace BackSpace BackSpace type 300
click 26 100 35 14
closed
wait_for 3 eval 'geometry "$clock"; [ "$X" = 300 ]' || fail "clock at $X,$Y, want 300,100"
[ "$Y" = 100 ] || fail "clock at $X,$Y, want 300,100"
[ "$(key_of TAVRIN X)" = 100 ] || fail "OK wrote X"
kill -0 "$CLOCK_PID" || fail "the clock died"
echo "PASS"
