#!/usr/bin/env bash
# When the display goes away, or the server drops the clock as xkill makes it
# do, the clock says so in one line naming the display and ends with a code
# that is not a normal close's.
. "$(dirname "$0")/lib.sh"

# lose HOW: starts a clock, takes its display away, checks how it ended.
lose() {
  local how="$1" err="$WORK/$1.err" w
  "$TAVRIN_BINARY" 2>"$err" &
  CLOCK_PID=$!
  PIDS+=("$CLOCK_PID")
  w=$(wait_window TAVRIN) || fail "$how: no TAVRIN window"
  case "$how" in
    xkill) xkill -id "$w" >/dev/null ;;
    server) stop_xvfb ;;
  esac
  wait_gone "$CLOCK_PID" 10 || fail "$how: the clock kept running without its display"
  note "$how: status $RC, said: $(cat "$err")"
  [ "$RC" != 0 ] || fail "$how: the clock ended with status 0, as a normal close does"
  [ "$(wc -l <"$err")" = 1 ] || fail "$how: want one line on stderr, got: $(cat "$err")"
  grep -qF "display \"$DISPLAY\"" "$err" || fail "$how: the line does not name $DISPLAY"
}

lose xkill
lose server
echo "PASS"
