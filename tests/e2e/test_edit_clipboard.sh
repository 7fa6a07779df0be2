#!/usr/bin/env bash
# The edits of the Setup dialog and the X clipboard: Ctrl+C gives another
# client the selected text, Ctrl+V takes another client's text, Ctrl+X cuts;
# Shift with Home and the arrows selects.
. "$(dirname "$0")/lib.sh"
. "$HERE/dialog_lib.sh"
command -v xclip >/dev/null || fail "xclip is not installed (scripts/deps.sh test)"

printf '[TAVRIN]\nX=100\nY=100\n' > "$WINDIR/TAVRIN.INI"
start_clock
clock=$(wait_window TAVRIN) || fail "no clock"

open_setup() {
  right_click "$clock"
  dlg=$(wait_title "Tavrin Clock Setup") || fail "the Setup dialog did not open"
  dialog_units "$dlg" 188 122
}
closed() { wait_no_title "Tavrin Clock Setup" 5 || fail "the dialog stayed open"; }
clipboard() { timeout 5 xclip -o -selection clipboard 2>/dev/null; }
EDIT_X=(150 24 26 12)

# Copy: Shift+Home selects the whole entry; another client reads it.
open_setup
click "${EDIT_X[@]}"
xdotool key End shift+Home ctrl+c
wait_for 5 eval '[ "$(clipboard)" = 100 ]' || fail "the clipboard holds '$(clipboard)', want 100"

# Paste: another client's text replaces the selection that Tab made; Enter is OK.
printf 250 >"$WORK/paste.txt"
xclip -quiet -selection clipboard -i "$WORK/paste.txt" >/dev/null 2>&1 &
PIDS+=($!)
wait_for 5 eval '[ "$(clipboard)" = 250 ]' || fail "xclip did not take the clipboard"
xdotool key Tab ctrl+v Return
closed
wait_for 3 eval 'geometry "$clock"; [ "$Y" = 250 ]' || fail "clock at $X,$Y, want Y 250 from the clipboard"

# Cut: Shift+Left twice selects "00" of X's "100"; Ctrl+X leaves "1".
open_setup
click "${EDIT_X[@]}"
xdotool key End shift+Left shift+Left ctrl+x
wait_for 5 eval '[ "$(clipboard)" = 00 ]' || fail "the clipboard holds '$(clipboard)', want 00"
xdotool key Return
closed
wait_for 3 eval 'geometry "$clock"; [ "$X" = 1 ]' || fail "clock at $X,$Y, want X 1 after the cut"
echo PASS
