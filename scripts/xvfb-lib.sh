# xvfb-lib.sh - sourced by the scripts that need a private X server.
# start_xvfb [WxHxD [WRAPPER...]]: starts Xvfb (run by WRAPPER, if given, such as
# valgrind) on a free display, exports DISPLAY, sets XVFB_PID.
# (-noreset: the server stays up when its last client leaves, ready for the next.)
# stop_xvfb: ends it.
start_xvfb() {
  local f i size=${1:-1024x768x24}
  shift $(($# > 0))
  f=$(mktemp)
  "$@" Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp -noreset 3>"$f" >/dev/null 2>&1 &
  XVFB_PID=$!
  for i in $(seq 400); do
    [ -s "$f" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  if ! [ -s "$f" ]; then
    rm -f "$f"
    echo "Xvfb did not start" >&2
    return 1
  fi
  DISPLAY=":$(head -1 "$f")"
  export DISPLAY
  rm -f "$f"
}

stop_xvfb() {
  [ -n "${XVFB_PID:-}" ] || return 0
  kill "$XVFB_PID" 2>/dev/null || true
  # Xvfb can miss a TERM that comes just before it goes to sleep: killed
  # when it has not gone after five seconds.
  local i
  for i in $(seq 100); do
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  kill -9 "$XVFB_PID" 2>/dev/null || true
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=""
}
