#!/usr/bin/env bash
# A clock with no help file anywhere: HELP shows a box that names the file
# and the folders it was looked for in, and nothing else fails; a help file
# put into the Windows directory is found at the next HELP.
. "$(dirname "$0")/lib.sh"
. "$HERE/dialog_lib.sh"

# The program alone in a folder of its own: no help file beside it, and no
# installed data folder.
mkdir -p "$WORK/lonely/bin"
cp "$TAVRIN_BINARY" "$WORK/lonely/bin/tavrin"
TAVRIN_BINARY="$WORK/lonely/bin/tavrin"
[ ! -e /usr/local/share/tavrin/TAVRIN.HLP ] || { echo "SKIP: a help file is installed in /usr/local"; exit 0; }

printf '[TAVRIN]\nX=60\nY=60\n' > "$WINDIR/TAVRIN.INI"
TRACE="$WORK/trace.log"
export WIN16_TRACE=gdi,help WIN16_TRACE_FILE="$TRACE"
start_clock
clock=$(wait_window TAVRIN) || fail "no clock"

press_help() {
  right_click "$clock"
  dlg=$(wait_title "Tavrin Clock Setup") || fail "the Setup dialog did not open"
  dialog_units "$dlg" 188 122
  click 119 100 35 14
}

press_help
box=$(wait_title "Help") || fail "no message box for the missing help file"
keep_shot help_missing
error=$(grep '^help error ' "$TRACE" | tail -1)
note "$error"
for place in "TAVRIN.HLP cannot be found" "$WORK/lonely/bin" "$WORK/lonely/share/tavrin" "$WINDIR"; do
  grep -qF -- "$place" <<<"$error" || fail "the box does not name $place: $error"
done
# The box's text is drawn in it.
drew "The help file TAVRIN.HLP" || fail "the box's text was not drawn"
xdotool key Return
wait_no_title "Help" 5 || fail "Enter did not close the box"
wait_no_title "Tavrin Clock Setup" 5 || fail "the Setup dialog stayed open"
kill -0 "$CLOCK_PID" || fail "the clock died"
grep -q '^help WinHelp .*cmd=3 result=0' "$TRACE" || fail "WinHelp did not fail"
# The face goes on.
before=$(face_draws)
wait_for 5 eval '[ "$(face_draws)" -ge $((before + 2)) ]' || fail "the face stopped after the box"

# Now in the Windows directory: found there.
cp "$ROOT/res/TAVRIN.HLP" "$WINDIR/"
press_help
wait_title "Tavrin Clock Help" >/dev/null || fail "the help file in the Windows directory was not found"
grep -q "^help open file=\"$WINDIR/TAVRIN.HLP\"" "$TRACE" || fail "not opened from the Windows directory"
echo "PASS"
