#!/usr/bin/env bash
# CLONE, UNCLONE and CLOSE by mouse: CLONE starts clone 1 and records it;
# UNCLONE in the clone ends it and lowers the record; CLOSE in the first
# instance ends the clones that run and itself, and keeps the record.
. "$(dirname "$0")/lib.sh"
. "$HERE/dialog_lib.sh"

printf '[TAVRIN]\nX=10\nY=10\n' > "$WINDIR/TAVRIN.INI"
start_clock
first=$(wait_window TAVRIN) || fail "no first instance"

# setup_click WIN X Y CX CY: opens the Setup dialog of that clock and clicks
# the control there.
setup_click() {
  local win="$1"
  shift
  right_click "$win"
  dlg=$(wait_title "Tavrin Clock Setup") || fail "no Setup dialog"
  dialog_units "$dlg" 188 122
  click "$@"
  wait_no_title "Tavrin Clock Setup" 5 || fail "the dialog stayed open"
}
CLONE=(96 82 36 14)
UNCLONE=(143 82 38 14)
CLOSE=(49 82 35 14)

setup_click "$first" "${CLONE[@]}"
clone1=$(wait_window TAVRIN1 15) || fail "CLONE did not start clone 1"
[ "$(key_of TAVRIN CLONES)" = 1 ] || fail "CLONES is '$(key_of TAVRIN CLONES)', want 1"
pid1=$(xdotool getwindowpid "$clone1")

# UNCLONE is the clone's: it lowers the count and the clone ends.
setup_click "$clone1" "${UNCLONE[@]}"
wait_gone "$pid1" 10 || fail "UNCLONE did not end clone 1"
[ "$(key_of TAVRIN CLONES)" = 0 ] || fail "CLONES is '$(key_of TAVRIN CLONES)', want 0"
kill -0 "$CLOCK_PID" || fail "UNCLONE in the clone ended the first instance"

# The first instance counts on from its own count: clones 2 and 3.
setup_click "$first" "${CLONE[@]}"
clone2=$(wait_window TAVRIN2 15) || fail "the second CLONE did not start clone 2"
setup_click "$first" "${CLONE[@]}"
clone3=$(wait_window TAVRIN3 15) || fail "the third CLONE did not start clone 3"
[ "$(key_of TAVRIN CLONES)" = 3 ] || fail "CLONES is '$(key_of TAVRIN CLONES)', want 3"
pid2=$(xdotool getwindowpid "$clone2")
pid3=$(xdotool getwindowpid "$clone3")

# UNCLONE is disabled in the first instance: the click does nothing (had it
# ended the dialog, CLOSE would find no dialog and CLONES would be 2), and
# CLOSE ends the first instance and the clones it finds.
right_click "$first"
dlg=$(wait_title "Tavrin Clock Setup") || fail "no Setup dialog"
dialog_units "$dlg" 188 122
keep_shot setup_first_instance
click "${UNCLONE[@]}"
click "${CLOSE[@]}"
wait_gone "$CLOCK_PID" 10 || fail "CLOSE did not end the first instance"
wait_gone "$pid2" 10 || fail "CLOSE did not end clone 2"
wait_gone "$pid3" 10 || fail "CLOSE did not end clone 3"
[ "$(key_of TAVRIN CLONES)" = 3 ] || fail "CLOSE changed CLONES to '$(key_of TAVRIN CLONES)'"
echo "PASS"
