#!/usr/bin/env bash
# A CLONE whose launch fails: the clock runs under another name, so "TAVRIN"
# is looked for on a PATH that has none. The stop box "Cloning Error = 2",
# titled "Tavrin Error", comes while the dialog is open; after it is answered
# the dialog ends and CLONES stays raised.
. "$(dirname "$0")/lib.sh"
. "$HERE/dialog_lib.sh"

cp "$TAVRIN_BINARY" "$WORK/clock"
TAVRIN_BINARY="$WORK/clock"
printf '[TAVRIN]\nX=100\nY=100\n' > "$WINDIR/TAVRIN.INI"
TRACE="$WORK/trace.log"
export WIN16_TRACE=gdi WIN16_TRACE_FILE="$TRACE"
PATH=/usr/bin:/bin start_clock
clock=$(wait_window TAVRIN) || fail "no clock"

right_click "$clock"
dlg=$(wait_title "Tavrin Clock Setup") || fail "the Setup dialog did not open"
dialog_units "$dlg" 188 122
click 96 82 36 14
wait_title "Tavrin Error" >/dev/null || fail "no error box"
wait_for 3 drew "Cloning Error = 2" || fail "the box does not say Cloning Error = 2"
wait_title "Tavrin Clock Setup" 1 >/dev/null || fail "the dialog ended before the box"
keep_shot clone_error
xdotool key Return
wait_no_title "Tavrin Error" 5 || fail "Enter did not answer the box"
wait_no_title "Tavrin Clock Setup" 5 || fail "the dialog stayed open after the box"
[ "$(key_of TAVRIN CLONES)" = 1 ] || fail "CLONES is '$(key_of TAVRIN CLONES)', want 1"
kill -0 "$CLOCK_PID" || fail "the clock died"
echo "PASS"
