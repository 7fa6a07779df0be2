#!/usr/bin/env bash
# Setup's HELP opens the help beside the clock while the face ticks on; a
# link followed by mouse and one by keyboard, Back by keyboard, a link
# followed while the Setup dialog is open again, Escape closes it; opened again, it closes with the clock at Setup's CLOSE. With
# HELP_WM set (test_help_wm.sh) a window manager runs and is asked for the
# focus.
. "$(dirname "$0")/lib.sh"
. "$HERE/dialog_lib.sh"

[ -z "${HELP_WM:-}" ] || start_wm "$HELP_WM"
focus_is() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

HELP_TITLE="Tavrin Clock Help"
printf '[TAVRIN]\nX=100\nY=100\n' > "$WINDIR/TAVRIN.INI"
TRACE="$WORK/trace.log"
export WIN16_TRACE=gdi,help WIN16_TRACE_FILE="$TRACE"
start_clock
clock=$(wait_window TAVRIN) || fail "no clock"
geometry "$clock"
CLOCK_X=$X; CLOCK_Y=$Y; CLOCK_R=$((X + W))

# help_from_setup: right-click, HELP; sets help to the help window.
help_from_setup() {
  right_click "$clock"
  dlg=$(wait_title "Tavrin Clock Setup") || fail "the Setup dialog did not open"
  dialog_units "$dlg" 188 122
  click 119 100 35 14
  wait_no_title "Tavrin Clock Setup" 5 || fail "HELP left the dialog open"
  help=$(wait_title "$HELP_TITLE") || fail "no help window"
}

# shown TITLE: true when the viewer has shown that topic last (opened or gone back to).
shown() { [ "$(grep -E '^help (open|back) ' "$TRACE" | tail -1 | sed 's/.*topic="//; s/"$//')" = "$1" ]; }

# first_link [LEFT]: sets LX LY, a screen point on the first green (link)
# text of the help window, right of the screen column LEFT when given.
first_link() {
  geometry "$help"
  local left=$X at
  [ $# -gt 0 ] && [ "$1" -gt "$left" ] && left=$1
  shot "$WORK/help.png"
  at=$(convert "$WORK/help.png" -crop "$((X + W - left))x${H}+${left}+${Y}" +repage txt:- |
       grep -m1 -i '#008000' | cut -d: -f1) || true
  [ -n "$at" ] || fail "no link drawn in the help window"
  LX=$((left + ${at%,*} + 2)); LY=$((Y + ${at#*,} + 2))
}

help_from_setup
keep_shot help
grep -q "^help WinHelp hwnd=.* file=\"TAVRIN.HLP\" cmd=3 result=1" "$TRACE" || fail "no HELP_INDEX call"
wait_for 3 shown "Tavrin Clock Help" || fail "the help does not show its contents"
# Beside the clock, on the screen, with the platform's caption and title.
geometry "$help"
note "help at $X,$Y ${W}x${H}, clock at $CLOCK_X,$CLOCK_Y to $CLOCK_R"
[ "$X" = $((CLOCK_R + 4)) ] && [ "$Y" = "$CLOCK_Y" ] || fail "help at $X,$Y, want $((CLOCK_R + 4)),$CLOCK_Y"
[ $((X + W)) -le 1024 ] && [ $((Y + H)) -le 768 ] || fail "help reaches off the screen"
# It has the keyboard, once the dialog gave the focus back to the clock.
wait_for 5 focus_is "$help" || fail "the help has no keyboard focus ($(xdotool getwindowfocus getwindowname 2>/dev/null))"
# The clock ticks on meanwhile.
before=$(face_draws)
wait_for 5 eval '[ "$(face_draws)" -ge $((before + 2)) ]' || fail "the face stopped while the help is open"

# A link by mouse: the first one of the contents.
first_link
xdotool mousemove "$LX" "$LY" click 1
wait_for 3 shown "Reading the face" || fail "clicking the first link did not open its topic"

# The keyboard: Backspace goes back, Tab Tab Enter follows the second link.
xdotool key BackSpace
wait_for 3 shown "Tavrin Clock Help" || fail "Backspace did not go back"
xdotool key Tab Tab Return
wait_for 3 shown "Moving the clock" || fail "Tab Tab Enter did not follow the second link"
keep_shot help_topic

# While the Setup dialog is open again (the clock disabled), the help still
# follows a click; CANCEL then closes the dialog.
right_click "$clock"
dlg=$(wait_title "Tavrin Clock Setup") || fail "the Setup dialog did not open over the help"
dialog_units "$dlg" 188 122
geometry "$dlg"
first_link $((X + W))  # "Moving the clock" links to the Setup dialog at its right
xdotool mousemove "$LX" "$LY" click 1
wait_for 3 shown "The Setup dialog" || fail "the help did not follow a link while a dialog was open"
# A window manager raised the help over the dialog at the click: the dialog comes up again.
[ -z "${HELP_WM:-}" ] || xdotool windowactivate --sync "$dlg"
click 72 100 35 14
wait_no_title "Tavrin Clock Setup" 5 || fail "CANCEL did not close the dialog"
# A click in the help's margin gives it the keyboard (a window manager may
# have given it to the clock the dialog belonged to).
geometry "$help"
xdotool mousemove $((X + 4)) $((Y + H - 4)) click 1
wait_for 5 focus_is "$help" || fail "the keyboard did not come back to the help"
shown "The Setup dialog" || fail "the click in the margin followed a link"

# Escape closes the help; the clock stays.
xdotool key Escape
wait_no_title "$HELP_TITLE" 5 || fail "Escape did not close the help"
kill -0 "$CLOCK_PID" || fail "the clock went with its help"

# Opened again, the help goes when Setup's CLOSE ends the clock.
help_from_setup
right_click "$clock"
dlg=$(wait_title "Tavrin Clock Setup") || fail "the Setup dialog did not open again"
dialog_units "$dlg" 188 122
click 49 82 35 14
wait_gone "$CLOCK_PID" 10 || fail "CLOSE did not end the clock"
[ "$RC" = 0 ] || fail "the clock ended with $RC"
[ -z "$(xdotool search --onlyvisible --name "^$HELP_TITLE\$" 2>/dev/null)" ] || fail "the help outlived the clock"
grep -q "^help WinHelp hwnd=.* cmd=2 result=1" "$TRACE" || fail "the clock did not quit its help"
echo "PASS"
