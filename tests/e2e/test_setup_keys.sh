#!/usr/bin/env bash
# The Setup dialog by keyboard: Escape cancels; Tab into an edit selects its
# text, typing replaces it and Enter is OK; Space on a focused check box
# toggles it; Space on a focused push button presses it.
. "$(dirname "$0")/lib.sh"
. "$HERE/dialog_lib.sh"

printf '[TAVRIN]\nX=100\nY=100\n' > "$WINDIR/TAVRIN.INI"
start_clock
clock=$(wait_window TAVRIN) || fail "no clock"
geometry "$clock"
CW=$((W / 15)); LH=$((H - 3))

open_setup() {
  right_click "$clock"
  dlg=$(wait_title "Tavrin Clock Setup") || fail "the Setup dialog did not open"
  dialog_units "$dlg" 188 122
}
closed() { wait_no_title "Tavrin Clock Setup" 5 || fail "the dialog stayed open"; }
EDIT_X=(150 24 26 12)
EDIT_Y=(150 46 27 12)

# Escape: CANCEL, nothing changes.
saved=$(md5sum <"$WINDIR/TAVRIN.INI")
open_setup
click "${EDIT_X[@]}"
xdotool type 9
xdotool key Escape
closed
geometry "$clock"
[ "$X,$Y" = 100,100 ] || fail "Escape moved the clock to $X,$Y"

# From edit X, Tab selects all of edit Y; the typed number replaces it; Enter.
open_setup
click "${EDIT_X[@]}"
xdotool key Tab
xdotool type 200
xdotool key Return
closed
wait_for 3 eval 'geometry "$clock"; [ "$Y" = 200 ]' || fail "clock at $X,$Y, want 100,200"
[ "$X" = 100 ] || fail "clock at $X,$Y, want 100,200"

# From edit Y, Tab reaches the Date check box; Space clears it; Enter: the
# clock alone is 6 character widths wide.
open_setup
click "${EDIT_Y[@]}"
xdotool key Tab space
xdotool key Return
closed
wait_for 3 eval 'geometry "$clock"; [ "$W" = $((6 * CW)) ]' || fail "clock $W wide, want $((6 * CW))"

# Space on SAVE (reached by Shift+Tab from the Disk check box) saves.
open_setup
click 60 36 29 10  # Disk: checked now, and focused
xdotool key shift+Tab space
closed
[ "$(key_of TAVRIN DISK)" = YES ] || fail "DISK is '$(key_of TAVRIN DISK)', want YES"
[ "$(key_of TAVRIN DATE)" = NO ] || fail "DATE is '$(key_of TAVRIN DATE)', want NO"
[ "$(key_of TAVRIN Y)" = 200 ] || fail "Y is '$(key_of TAVRIN Y)', want 200"
[ "$(md5sum <"$WINDIR/TAVRIN.INI")" != "$saved" ] || fail "SAVE wrote nothing"
echo "PASS"
