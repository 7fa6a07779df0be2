#!/usr/bin/env bash
# The Setup dialog left standing: its picture is packed away while it is
# idle, comes back exactly as it was when part of the dialog is uncovered,
# is packed again once idle again, and the dialog still answers the keyboard.
. "$(dirname "$0")/lib.sh"
. "$HERE/dialog_lib.sh"

TRACE="$WORK/trace.log"
export WIN16_TRACE=gdi WIN16_TRACE_FILE="$TRACE"
start_clock
clock=$(wait_window TAVRIN) || fail "no clock"
right_click "$clock"
dlg=$(wait_title "Tavrin Clock Setup") || fail "the Setup dialog did not open"
wait_for 10 grep -q 'surface of .* packed' "$TRACE" || fail "the idle dialog was not packed"
snapshot "$dlg" "$WORK/before.png"

# Half off the screen and back: the server has lost that half and asks for it.
geometry "$dlg"
xdotool windowmove --sync "$dlg" 900 "$Y"
xdotool windowmove --sync "$dlg" "$X" "$Y"
same_as_before() {
  snapshot "$dlg" "$WORK/after.png"
  ! differ "$WORK/before.png" "$WORK/after.png"
}
wait_for 5 same_as_before || fail "the dialog came back otherwise than it was"
wait_for 10 eval '[ "$(traced "surface of .* packed")" -ge 2 ]' ||
  fail "the dialog was not packed again once idle again"

xdotool key Escape
wait_no_title "Tavrin Clock Setup" 5 || fail "Escape did not close the dialog"
