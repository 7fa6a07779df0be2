# lib.sh - shared by the end-to-end tests: a private X server, a temporary
# Windows directory, the clock started and found, and small checks.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(cd "$HERE/../.." && pwd)"
. "$ROOT/scripts/xvfb-lib.sh"

: "${TAVRIN_BINARY:?set TAVRIN_BINARY to the built program}"
WORK=$(mktemp -d)
export WINDIR="$WORK/windows"
mkdir -p "$WINDIR"
PIDS=()

# With E2E_KEEP set, a failed test's folder (the clock's log, the trace,
# pictures) is copied there before it is removed.
cleanup() {
  local rc=$? p
  if [ "$rc" != 0 ] && [ -n "${E2E_KEEP:-}" ]; then
    mkdir -p "$E2E_KEEP" && cp -r "$WORK" "$E2E_KEEP/" 2>/dev/null || true
  fi
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  pkill -f "^$TAVRIN_BINARY" -P $$ 2>/dev/null || true
  stop_xvfb
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "# $*"; }

# wait_for SECONDS COMMAND...: runs the command until it succeeds, at most
# for that long.
wait_for() {
  local secs="$1" i
  shift
  for i in $(seq $((secs * 20))); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

# start_clock [ARGS...]: runs the clock in the background; CLOCK_PID.
start_clock() {
  "$TAVRIN_BINARY" "$@" >>"$WORK/clock.log" 2>&1 &
  CLOCK_PID=$!
  PIDS+=("$CLOCK_PID")
}

# wait_window TITLE [SECONDS]: prints the X window id of the mapped window
# with this exact title and class TAVRIN.
wait_window() {
  local title="$1" secs="${2:-10}" i w
  for i in $(seq $((secs * 20))); do
    for w in $(xdotool search --onlyvisible --class '^TAVRIN$' 2>/dev/null); do
      if [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$title" ]; then
        echo "$w"
        return 0
      fi
    done
    sleep 0.05
  done
  return 1
}

# geometry WIN: sets X Y W H (outer top-left on the screen, size).
geometry() {
  local info
  info=$(xwininfo -id "$1")
  X=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  Y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
  W=$(awk '/Width:/ {print $2}' <<<"$info")
  H=$(awk '/Height:/ {print $2}' <<<"$info")
}

# pixel FILE X Y: "r,g,b" of one pixel of a picture.
pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }

# snapshot WIN FILE: the window's pixels as a PNG.
snapshot() { import -display "$DISPLAY" -window "$1" "$2"; }

# differ A B: true when the two pictures differ in any pixel.
differ() {
  local n
  n=$(compare -metric AE "$1" "$2" null: 2>&1 || true)
  [ "${n%% *}" != "0" ]
}

# font_measures: sets CW and LH, the clock's charWidth and lineHeight in the
# font of the moment, from a face that shows nothing: 6 character widths wide,
# one line high, whatever its texts would need. Run it before the test's own
# clock starts (it shows a window titled TAVRIN for a moment).
font_measures() {
  local dir="$WORK/measure" pid w
  mkdir -p "$dir"
  printf '[TAVRIN]\nCLOCK=NO\nDATE=NO\n' > "$dir/TAVRIN.INI"
  WINDIR="$dir" "$TAVRIN_BINARY" >>"$WORK/clock.log" 2>&1 &
  pid=$!
  PIDS+=("$pid")
  w=$(wait_window TAVRIN) || fail "no window for the empty face"
  geometry "$w"
  kill "$pid"; wait_gone "$pid" || fail "the empty face did not end"
  [ $((W % 6)) = 0 ] || fail "the empty face is $W wide: not 6 character widths"
  CW=$((W / 6)); LH=$((H - 3))
  [ "$CW" -ge 5 ] && [ "$LH" -ge 8 ] || fail "implausible font: charWidth $CW lineHeight $LH"
}

# wait_gone PID [SECONDS]: true when the process has ended in time; sets RC
# to its exit status (only known for our own children: empty for others).
wait_gone() {
  local pid="$1" secs="${2:-10}" i
  for i in $(seq $((secs * 20))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      RC=0
      wait "$pid" 2>/dev/null || RC=$?
      [ "$RC" = 127 ] && RC=""
      return 0
    fi
    sleep 0.05
  done
  return 1
}

start_xvfb 1024x768x24
