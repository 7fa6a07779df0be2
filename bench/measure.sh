#!/usr/bin/env bash
# measure.sh - what a user feels of one X11 clock program, as one TSV line.
#
#   bench/measure.sh [-w SECONDS] [-c SECONDS] [-o DIR] [-n NAME] [-H] -- COMMAND [ARGS...]
#
# Runs on $DISPLAY, which should be a dedicated Xvfb with no other clients so
# that the X server's CPU is the program's doing ($XSERVER_PID names the
# server's process; else it is read from the display's lock file).
#   -w  CPU window, seconds (default 60)    -c  callgrind window, seconds (default 10, 0 = skip)
#   -o  folder for logs and screenshots     -n  label (default: the command's name)
#   -H  print the header line only
# Columns:
#   map_ms      launch -> its first viewable top-level window
#   face_ms     launch -> that window shows more than one colour (a painted face)
#   rss_kb      resident memory 5 s after launch; pss_kb, priv_kb from smaps_rollup
#   cpu_ms_min  on-CPU time per minute of the program (schedstat, all threads)
#   x_ms_min    on-CPU time per minute of the X server over the same window
#   wake_per_s  voluntary context switches per second (sleeps ended: wake-ups)
#   cs_per_s    all context switches per second
#   ir_per_s    instructions per second in steady state (callgrind); ~ per tick at 1 Hz
set -u
WIN_S=60 CG_S=10 OUT="$(dirname "$0")/out" NAME=""
HEADER="name	map_ms	face_ms	rss_kb	pss_kb	priv_kb	cpu_ms_min	x_ms_min	wake_per_s	cs_per_s	ir_per_s"
while getopts "w:c:o:n:H" o; do
  case "$o" in
    w) WIN_S=$OPTARG ;; c) CG_S=$OPTARG ;; o) OUT=$OPTARG ;; n) NAME=$OPTARG ;;
    H) echo "$HEADER"; exit 0 ;; *) sed -n '2,20p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "measure.sh: no command" >&2; exit 2; }
[ -n "$NAME" ] || NAME=$(basename "$1")
mkdir -p "$OUT"
LOG="$OUT/$NAME.log"; : >"$LOG"

ms_now() { echo $(( ${EPOCHREALTIME/./} / 1000 )); }
sched_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f", s }'; }
switches() {  # "voluntary involuntary"
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^voluntary_ctxt/ { v += $2 } /^nonvoluntary_ctxt/ { n += $2 } END { print v + 0, n + 0 }'
}
toplevels() { xdotool search --maxdepth 1 --onlyvisible --name '' 2>/dev/null | sort; }
xserver() { local d=${DISPLAY#:}; d=${d%%.*}; tr -dc 0-9 <"/tmp/.X$d-lock" 2>/dev/null; }

# new_window PID BEFORE DEADLINE_MS: the first new viewable window bigger than 2x2.
new_window() {
  local w
  while [ "$(ms_now)" -lt "$3" ]; do
    kill -0 "$1" 2>/dev/null || return 1
    for w in $(comm -13 <(echo "$2") <(toplevels)); do
      eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null | grep -E '^(WIDTH|HEIGHT)=')"
      [ "${WIDTH:-0}" -gt 2 ] && [ "${HEIGHT:-0}" -gt 2 ] && { echo "$w"; return 0; }
    done
  done
  return 1
}
colours() { xwd -silent -id "$1" 2>/dev/null | convert xwd:- -format '%k' info: 2>/dev/null || echo 0; }

stop() {
  [ -n "${1:-}" ] || return 0
  kill "$1" 2>/dev/null; for _ in $(seq 30); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$1" 2>/dev/null; wait "$1" 2>/dev/null
}

before=$(toplevels)
t0=$(ms_now)
"$@" >>"$LOG" 2>&1 &
PID=$!
trap 'stop $PID; stop ${CG:-}' EXIT
MAP=NA FACE=NA
if win=$(new_window "$PID" "$before" $((t0 + 20000))); then
  MAP=$(( $(ms_now) - t0 ))
  while [ "$(ms_now)" -lt $((t0 + 20000)) ]; do
    [ "$(colours "$win")" -gt 1 ] && { FACE=$(( $(ms_now) - t0 )); break; }
  done
fi
sleep $(awk -v t="$(( t0 + 5000 - $(ms_now) ))" 'BEGIN { print (t > 0 ? t / 1000 : 0) }')
RSS=$(awk '/^VmRSS/ { print $2 }' /proc/$PID/status 2>/dev/null)
read -r PSS PRIV < <(awk '/^Pss:/ { p = $2 } /^Private_(Clean|Dirty):/ { q += $2 } END { print p + 0, q + 0 }' \
  /proc/$PID/smaps_rollup 2>/dev/null)
[ "$win" ] && import -display "$DISPLAY" -window "$win" "$OUT/$NAME.png" 2>>"$LOG"

XS=${XSERVER_PID:-$(xserver)}
[ -n "$XS" ] || echo "measure.sh: X server process unknown" >&2
s0=$(sched_ns $PID); x0=$(sched_ns "$XS"); read -r v0 n0 < <(switches $PID); w0=$(ms_now)
sleep "$WIN_S"
s1=$(sched_ns $PID); x1=$(sched_ns "$XS"); read -r v1 n1 < <(switches $PID); w1=$(ms_now)
read -r CPU XCPU WAKE CS < <(awk -v el=$((w1 - w0)) -v s=$((s1 - s0)) -v x=$((x1 - x0)) \
  -v v=$((v1 - v0)) -v n=$((n1 - n0)) 'BEGIN {
    m = el / 60000; printf "%.2f %.2f %.2f %.2f\n", s / 1e6 / m, x / 1e6 / m, v / (el / 1000), (v + n) / (el / 1000) }')
stop $PID; PID=""

IR=NA
if [ "$CG_S" != 0 ]; then
  cgo="$OUT/$NAME.callgrind"; rm -f "$cgo"*
  before=$(toplevels)
  valgrind --tool=callgrind --callgrind-out-file="$cgo" "$@" >>"$LOG" 2>&1 &
  CG=$!
  if new_window "$CG" "$before" $(( $(ms_now) + 60000 )) >/dev/null; then
    # A program asleep in poll() takes the command at its next wake-up: wait
    # for the dump to be written before reading it.
    sleep 3
    callgrind_control -z "$CG" >>"$LOG" 2>&1; c0=$(ms_now)
    sleep "$CG_S"
    callgrind_control -d "$CG" >>"$LOG" 2>&1
    for _ in $(seq 100); do ls "$cgo".* >/dev/null 2>&1 && break; sleep 0.05; done
    sleep 0.2; c1=$(ms_now)
    dump=$(ls -t "$cgo".* 2>/dev/null | head -1)
    ir=$(awk '/^(summary|totals):/ { print $2; exit }' "$dump" 2>/dev/null)
    [ -n "$ir" ] && IR=$(awk -v i="$ir" -v el=$((c1 - c0)) 'BEGIN { printf "%.0f", i / (el / 1000) }')
  fi
  stop "$CG"; CG=""
fi
printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$NAME" "$MAP" "$FACE" "${RSS:-NA}" "${PSS:-NA}" \
  "${PRIV:-NA}" "$CPU" "$XCPU" "$WAKE" "$CS" "$IR"
