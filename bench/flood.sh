#!/usr/bin/env bash
# flood.sh - the clock under a flood of messages posted by another client.
#
#   bench/flood.sh [-n MESSAGES]     (default 1000000)
# Two cases, each with a fresh clock on a fresh Xvfb: the flood sent while the
# clock runs, and sent while it is stopped (the X server then holds all of it
# and hands it over at once when the clock goes on). For each: how long the
# flood took to send, how often the face was drawn meanwhile, and the
# clock's resident memory before, at its peak (VmHWM) and 3 s after.
# Prints a Markdown table.
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
ROOT="$(cd "$HERE/.." && pwd)"
N=1000000
while getopts "n:" o; do
  case "$o" in n) N=$OPTARG ;; *) exit 2 ;; esac
done
cmake --preset default >/dev/null
cmake --build --preset default -j 2 --target tavrin win16_flood >/dev/null
TAV="$ROOT/build/default/src/tavrin"
FLOOD="$ROOT/build/default/tests/win16_flood"
. "$ROOT/scripts/xvfb-lib.sh"
WORK=$(mktemp -d)
PID=""
cleanup() {
  [ -n "$PID" ] && kill "$PID" 2>/dev/null
  stop_xvfb
  rm -rf "$WORK"
}
trap cleanup EXIT

status() { awk -v k="$2:" '$1 == k {print $2}' "/proc/$1/status"; }
ticks() { grep -c DrawText "$WORK/trace.log" || true; }

one() {  # CASE: running | stopped
  start_xvfb 1024x768x24
  rm -f "$WORK/trace.log"
  WINDIR="$WORK" WIN16_TRACE=gdi WIN16_TRACE_FILE="$WORK/trace.log" "$TAV" &
  PID=$!
  local i
  for i in $(seq 200); do
    [ "$(ticks)" -ge 2 ] && break
    sleep 0.05
  done
  local before t0 sent seconds during
  before=$(status "$PID" VmRSS)
  t0=$(ticks)
  [ "$1" = stopped ] && kill -STOP "$PID"
  read -r sent seconds < <("$FLOOD" TAVRIN TAVRIN "$N")
  during=$(($(ticks) - t0))
  [ "$1" = stopped ] && kill -CONT "$PID"
  sleep 3
  printf '| %s | %s | %s | %s | %s | %s | %s |\n' "$1" "$sent" "$seconds" "$during" "$before" \
    "$(status "$PID" VmHWM)" "$(status "$PID" VmRSS)"
  kill "$PID"
  wait "$PID" 2>/dev/null || true
  PID=""
  stop_xvfb
}

echo "| case | messages | seconds to send | faces drawn meanwhile | RSS before (KB) | peak (KB) | RSS 3 s after (KB) |"
echo "|---|---|---|---|---|---|---|"
one running
one stopped
