# dialog_lib.sh - for the dialog tests, sourced after lib.sh: opening a
# dialog from the clock, the dialog's base units worked out from its
# geometry, clicks on controls by their dialog-unit rectangles, and waiting
# for conditions in the trace or on the screen.

# The frame the platform draws around a WS_CAPTION window: one pixel of
# border, and the caption bar with the top border.
FRAME_SIDE=1
FRAME_TOP=20

# wait_title TITLE [SECONDS]: prints the X window id of the mapped window
# with this exact title, of any class.
wait_title() {
  local title="$1" secs="${2:-10}" i w
  for i in $(seq $((secs * 20))); do
    for w in $(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null); do
      echo "$w"
      return 0
    done
    sleep 0.05
  done
  return 1
}

# wait_no_title TITLE [SECONDS]: true when no mapped window has this title.
wait_no_title() {
  local title="$1" secs="${2:-10}" i
  for i in $(seq $((secs * 20))); do
    [ -z "$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null)" ] && return 0
    sleep 0.05
  done
  return 1
}

# right_click WIN [shift]: releases the right button over the window's
# middle, with Shift held when asked.
right_click() {
  geometry "$1"
  xdotool mousemove $((X + W / 2)) $((Y + H / 2))
  if [ "${2:-}" = shift ]; then
    xdotool keydown shift click 3 keyup shift
  else
    xdotool click 3
  fi
}

# dialog_units WIN CX CY: for a dialog of CX by CY dialog units, sets CX0 CY0
# (its client origin on the screen) and BX BY (its base units, pixels per 4
# units across and per 8 units down).
dialog_units() {
  geometry "$1"
  CX0=$((X + FRAME_SIDE))
  CY0=$((Y + FRAME_TOP))
  local cw=$((W - 2 * FRAME_SIDE)) ch=$((H - FRAME_TOP - FRAME_SIDE))
  BX=$(( (cw * 4 * 2 + $2) / ($2 * 2) ))
  BY=$(( (ch * 8 * 2 + $3) / ($3 * 2) ))
}

# As the dialog manager converts: rounded half up.
dlu_x() { echo $(( ($1 * BX * 2 + 4) / 8 )); }
dlu_y() { echo $(( ($1 * BY * 2 + 8) / 16 )); }

# at X Y CX CY [DX DY]: sets PX PY, the screen point of a control given in
# dialog units: its middle, or DX DY pixels from its top-left when given
# (negative from its right or bottom).
at() {
  local left top right bottom
  left=$(dlu_x "$1"); top=$(dlu_y "$2")
  right=$(dlu_x $(($1 + $3))); bottom=$(dlu_y $(($2 + $4)))
  if [ $# -ge 6 ]; then
    if [ "$5" -lt 0 ]; then PX=$((CX0 + right + $5)); else PX=$((CX0 + left + $5)); fi
    if [ "$6" -lt 0 ]; then PY=$((CY0 + bottom + $6)); else PY=$((CY0 + top + $6)); fi
  else
    PX=$((CX0 + (left + right) / 2))
    PY=$((CY0 + (top + bottom) / 2))
  fi
}

# click X Y CX CY [DX DY]: a left click on a control (see at).
click() {
  at "$@"
  xdotool mousemove "$PX" "$PY" click 1
}

# traced PATTERN: how many lines of the trace match.
traced() { grep -c -- "$1" "$TRACE" || true; }

# drew TEXT: true when the trace shows a text drawn that holds TEXT.
drew() { grep -q -F -- "\"$1" "$TRACE"; }

# shot FILE: the whole screen as a picture.
shot() { import -display "$DISPLAY" -window root "$1"; }

# colours FILE X Y W H: the distinct colours of a part of a picture, one
# "r,g,b count" a line.
colours() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -depth 8 -format %c histogram:info:- |
    sed -E 's/^ *([0-9]+): \( *([0-9]+), *([0-9]+), *([0-9]+).*/\2,\3,\4 \1/'
}

# has_colour FILE X Y W H R,G,B: true when that part holds the colour.
has_colour() { colours "$1" "$2" "$3" "$4" "$5" | grep -q "^$6 "; }

# key_of SECTION KEY: the value of a key of the settings file ("" if none).
key_of() {
  awk -v s="[$1]" -v k="$2" '
    { sub(/\r$/, "") }
    /^\[/ { inside = ($0 == s); next }
    inside && index($0, k "=") == 1 { print substr($0, length(k) + 2); exit }
  ' "$WINDIR/TAVRIN.INI" 2>/dev/null || true
}

# keep_shot NAME: a picture of the screen, kept in $E2E_SHOTS when that is
# set (for looking at the dialogs), else nothing.
keep_shot() {
  [ -n "${E2E_SHOTS:-}" ] || return 0
  mkdir -p "$E2E_SHOTS"
  shot "$E2E_SHOTS/$1.png"
}

# face_draws: how often the face's first line has been drawn (its date holds
# this year).
face_draws() { traced "DrawText.*,$(date +%Y)"; }

# open_colors WIN: Shift and the right button over the clock; sets dlg and
# the Colors dialog's units.
open_colors() {
  right_click "$1" shift
  dlg=$(wait_title "Tavrin Clock Colors") || fail "the Colors dialog did not open"
  dialog_units "$dlg" 170 81
}

# preview_shows TEXT BACK: true when the preview's place, at (15, 20) of the
# dialog's client area, shows both colours (r,g,b; a pattern for grep).
preview_shows() {
  shot "$WORK/preview.png"
  local part
  part=$(colours "$WORK/preview.png" $((CX0 + 15)) $((CY0 + 20)) 60 12)
  grep -q "^$1 " <<<"$part" && grep -q "^$2 " <<<"$part"
}

# clock_shows WIN R,G,B: true when the clock window shows that colour.
clock_shows() {
  geometry "$1"
  shot "$WORK/clock.png"
  has_colour "$WORK/clock.png" $((X + 1)) $((Y + 1)) $((W - 2)) $((H - 2)) "$2"
}

# wm_running: a window manager runs on the server. wm_ready: it also lists
# the clients it manages; a window mapped before that, while openbox is
# still starting, is one it maps only at its next event (see wm_nudge).
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wm_ready() { wm_running && xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q '^_NET_CLIENT_LIST('; }

# wm_nudge PID: while the window manager PID runs, changes a property of
# the root window ten times a second. openbox handles the events it has read
# only when more arrive on its connection: a request that came in while it
# waited for a reply (a new window's map, which it does often while it
# starts and while it manages a window) waits for the next event, on a
# desktop the pointer's next motion. Under Xvfb nothing else comes, and the
# window would never appear; this stands in for the live desktop.
wm_nudge() {
  while kill -0 "$1" 2>/dev/null; do
    xprop -root -f _TAVRIN_E2E_NUDGE 8s -set _TAVRIN_E2E_NUDGE x 2>/dev/null || return 0
    sleep 0.1
  done
}

# start_wm NAME: runs the window manager NAME and waits until it is ready.
start_wm() {
  local wm
  command -v "$1" >/dev/null || fail "$1 is not installed (scripts/deps.sh test)"
  "$1" --sm-disable >"$WORK/wm.log" 2>&1 &
  wm=$!
  PIDS+=("$wm")
  wm_nudge "$wm" &
  PIDS+=($!)
  wait_for 10 wm_ready || fail "$1 did not start"
  note "under $1"
}
