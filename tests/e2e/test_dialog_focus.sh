#!/usr/bin/env bash
# The keyboard reaches the dialogs without a click on them: on a bare X
# server the platform sets the input focus itself; with DIALOG_WM set (see
# test_dialog_focus_wm.sh) a window manager runs and is asked for it. The
# Setup dialog is a modal dialog for the clock, stands where its template
# puts it, takes keys at once, and gives the focus back when it closes;
# the clock takes no clicks meanwhile.
. "$(dirname "$0")/lib.sh"
. "$HERE/dialog_lib.sh"

if [ -n "${DIALOG_WM:-}" ]; then
  start_wm "$DIALOG_WM"
else
  wm_running && fail "a window manager runs on the private server"
fi

focus_is() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
focus_name() { xdotool getwindowfocus getwindowname 2>/dev/null || echo none; }

printf '[TAVRIN]\nX=100\nY=100\n' > "$WINDIR/TAVRIN.INI"
start_clock
clock=$(wait_window TAVRIN) || fail "no clock window; the clock said: $(cat "$WORK/clock.log");" \
  "windows titled TAVRIN: $(xdotool search --name '^TAVRIN$' 2>/dev/null | while read -r w; do
    xwininfo -id "$w" | grep -o 'Map State: .*'; xprop -id "$w" WM_CLASS; done)"
geometry "$clock"
H0=$H

right_click "$clock"
dlg=$(wait_title "Tavrin Clock Setup") || fail "the Setup dialog did not open"
wait_for 5 focus_is "$dlg" || fail "the dialog has no keyboard focus (it is on: $(focus_name))"
xprop -id "$dlg" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG || fail "not typed a dialog"
xprop -id "$dlg" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL || fail "not modal"
owner=$(xprop -id "$dlg" WM_TRANSIENT_FOR | grep -o '0x[0-9a-f]*')
[ "$((owner))" = "$clock" ] || fail "transient for $owner, not for the clock"

# Beside the clock: the client area at (14, 47) dialog units from the
# clock's client origin (101, 101).
dialog_units "$dlg" 188 122
want_x=$((101 + $(dlu_x 14) - FRAME_SIDE)) want_y=$((101 + $(dlu_y 47) - FRAME_TOP))
geometry "$dlg"
[ "$X,$Y" = "$want_x,$want_y" ] || fail "dialog at $X,$Y, want $want_x,$want_y"

# The clock is disabled: another right click opens no second dialog.
right_click "$clock"
sleep 0.3
[ "$(xdotool search --onlyvisible --name '^Tavrin Clock Setup$' | wc -l)" = 1 ] ||
  fail "a second dialog opened from the disabled clock"

# Keys at once: Tab past the four group boxes to OK and on to Memory (the
# sixth tab stop), Space checks it, Enter is OK: the face gets its second line.
xdotool key Tab Tab Tab Tab Tab Tab space Return
wait_no_title "Tavrin Clock Setup" 5 || fail "Enter did not close the dialog"
wait_for 3 eval 'geometry "$clock"; [ "$H" = $((2 * H0 - 1)) ]' ||
  fail "the clock is $H high, want $((2 * H0 - 1)): the keys did not reach the dialog"
wait_for 5 focus_is "$clock" || fail "the focus did not come back to the clock (on: $(focus_name))"

# Once more: Escape cancels, and the focus comes back again.
right_click "$clock"
dlg=$(wait_title "Tavrin Clock Setup") || fail "the Setup dialog did not open again"
wait_for 5 focus_is "$dlg" || fail "the reopened dialog has no focus (on: $(focus_name))"
xdotool key Escape
wait_no_title "Tavrin Clock Setup" 5 || fail "Escape did not close the dialog"
wait_for 5 focus_is "$clock" || fail "the focus did not come back after Escape (on: $(focus_name))"
kill -0 "$CLOCK_PID" || fail "clock died"
echo "PASS"
