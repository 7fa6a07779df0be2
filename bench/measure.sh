#!/usr/bin/env bash
# measure.sh - what a user feels of one X11 clock program, as one TSV line.
#
#   bench/measure.sh [-w SECONDS] [-c SECONDS] [-S SECONDS] [-P SECONDS] [-p PROC] [-s STATE]
#                    [-u SECONDS] [-F STARTS] [-K PROCESSES] [-o DIR] [-n NAME] [-H] -- COMMAND [ARGS...]
#
# Runs on $DISPLAY, which should be a dedicated Xvfb with no other clients so
# that the X server's CPU is the program's doing ($XSERVER_PID names the
# server's process; else it is read from the display's lock file).
#   -w  CPU window, seconds (default 60), shared out among the -K processes
#   -c  callgrind window, seconds (default 10, 0 = skip)
#   -S  system call window, seconds (strace -c -f; default 20, 0 = skip)
#   -P  tick phase window, seconds (default 0 = skip)
#   -p  the procedure whose calls are the program's ticks (callgrind's count of
#       its calls divides the instructions); without it a tick is a second
#   -s  state before measuring: closed (default), open (its Setup dialog opened
#       by a right-button release on the face), cycled:N (opened and closed
#       with Escape N times); the clock's dialog, entered again under callgrind
#   -u  seconds the program runs under callgrind, once shown, before its window (default 3):
#       a face whose texts take turns settles once it has drawn each twice
#   -F  starts whose map_ms and face_ms are taken, the median reported (default 5): one
#       start's figure moves by milliseconds with what else the machine does
#   -K  of those starts, the last K (default 5, at most -F) are each measured for
#       SECONDS / K of the CPU window (at least 5 s), one after another, and the
#       median over them reported: one process's CPU time carries an offset of
#       its own (where it runs, what it shares caches with) of up to half again
#   -o  folder for logs and screenshots     -n  label (default: the command's name)
#   -H  print the header line only
# $XWATCH names bench_xwatch (default: build/default/bench/bench_xwatch).
# Columns:
#   map_ms      launch -> its first viewable top-level window (bench_xwatch), median of -F starts
#   face_ms     launch -> that window shows more than one colour (a painted face), the same
#   rss_kb      resident memory 5 s after launch (or once in STATE, if later), median
#               of the -K starts; pss_kb, priv_kb (private clean + dirty) from
#               smaps_rollup, the same
#   cpu_ms_min  on-CPU time per minute of the program (schedstat, all threads), median of -K
#   x_ms_min    on-CPU time per minute of the X server over the same windows, median
#   wake_per_s  voluntary context switches per second (sleeps ended: wake-ups), median
#   cs_per_s    all context switches per second, median
#   ir_per_s    instructions per second in steady state (callgrind)
#   sys_per_min system calls per minute, all threads (strace -c -f, own window)
#   ticks       ticks in the callgrind window: calls of PROC, else its seconds
#   ir_per_tick instructions per tick (the callgrind total over ticks)
#   phase_ms    median and worst of how long after each wall-clock second the
#   phase_worst_ms  window's picture last changed (bench_xwatch phase)
# Each window starts and ends half a second past a wall-clock second, so a
# program that ticks once a second (away from the half) has exactly as many
# ticks in it as it lasts seconds; the callgrind window also holds no minute change (which draws
# more than a plain second, for the clock and its peers alike).
set -u
WIN_S=60 CG_S=10 SYS_S=20 PH_S=0 SETTLE_S=3 STARTS=5 MEASURED=5 PROC="" STATE=closed OUT="$(dirname "$0")/out" NAME=""
XWATCH=${XWATCH:-$(dirname "$0")/../build/default/bench/bench_xwatch}
HEADER="name	map_ms	face_ms	rss_kb	pss_kb	priv_kb	cpu_ms_min	x_ms_min	wake_per_s	cs_per_s	ir_per_s"
HEADER+="	sys_per_min	ticks	ir_per_tick	phase_ms	phase_worst_ms"
while getopts "w:c:S:P:p:s:u:F:K:o:n:H" o; do
  case "$o" in
    w) WIN_S=$OPTARG ;; c) CG_S=$OPTARG ;; S) SYS_S=$OPTARG ;; P) PH_S=$OPTARG ;; p) PROC=$OPTARG ;;
    s) STATE=$OPTARG ;; u) SETTLE_S=$OPTARG ;; F) STARTS=$OPTARG ;; K) MEASURED=$OPTARG ;;
    o) OUT=$OPTARG ;; n) NAME=$OPTARG ;;
    H) echo "$HEADER"; exit 0 ;; *) sed -n '2,48p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "measure.sh: no command" >&2; exit 2; }
[ -n "$NAME" ] || NAME=$(basename "$1")
mkdir -p "$OUT"
LOG="$OUT/$NAME.log"; : >"$LOG"

. "$(dirname "$0")/lib.sh"
# no_minute_within SECONDS: waits, if need be, so that the next SECONDS + 2
# hold no minute change.
no_minute_within() {
  local s=$((10#$(date +%S)))
  [ $((s + $1 + 2)) -lt 60 ] || sleep $((61 - s))
}


# The first face: bench_xwatch listens before the program starts. start
# launches it so, noting the times in MAPS and FACES; the last start stays.
WATCH=$(mktemp) MAPS="" FACES=""
trap 'stop ${PID:-}; stop ${CG:-}; stop ${XW:-}; rm -f "$WATCH"' EXIT
start() {
  watched_start "$WATCH" "$LOG" "$@"
  t0=$T0 win=$WIN MAPS+=" $MAP_MS" FACES+=" $FACE_MS"
}
[ "$MEASURED" -le "$STARTS" ] || MEASURED=$STARTS
[ "$MEASURED" -ge 1 ] || MEASURED=1
PER_S=$((WIN_S / MEASURED)); [ "$PER_S" -ge 5 ] || PER_S=5
XS=${XSERVER_PID:-$(xserver)}
[ -n "$XS" ] || echo "measure.sh: X server process unknown" >&2
# cpu_window: the running start's memory, read in its state 5 s after its
# launch, then its CPU window; its figures join the lists.
CPUS="" XCPUS="" WAKES="" CSS="" RSSS="" PSSS="" PRIVS=""
cpu_window() {
  [ -n "$win" ] && { enter_state "$win" 20 || win=""; }
  sleep_since "$t0" 5
  local rss pss priv
  rss=$(awk '/^VmRSS/ { print $2 }' /proc/$PID/status 2>/dev/null)
  read -r pss priv < <(awk '/^Pss:/ { p = $2 } /^Private_(Clean|Dirty):/ { q += $2 } END { print p + 0, q + 0 }' \
    /proc/$PID/smaps_rollup 2>/dev/null)
  RSSS+=" ${rss:-NA}" PSSS+=" ${pss:-NA}" PRIVS+=" ${priv:-NA}"
  [ "$1" = last ] && [ "$win" ] && import -display "$DISPLAY" -window "$win" "$OUT/$NAME.png" 2>>"$LOG"
  read -r c x w n < <(cpu_sample "$PID" "$XS" "$PER_S")
  CPUS+=" $c" XCPUS+=" $x" WAKES+=" $w" CSS+=" $n"
  echo "$NAME cpu window: $c ms/min, X $x, wake-ups $w/s; resident ${rss:-NA} KB, private ${priv:-NA} KB" >>"$LOG"
}
for i in $(seq "$STARTS"); do
  start "$@"
  if [ "$i" -lt "$STARTS" ]; then
    [ "$i" -gt $((STARTS - MEASURED)) ] && cpu_window other
    stop "$PID"
  fi
done
rm -f "$WATCH"
MAP=$(median $MAPS) FACE=$(median $FACES)
cpu_window last
CPU=$(median $CPUS) XCPU=$(median $XCPUS) WAKE=$(median $WAKES) CS=$(median $CSS)
RSS=$(median $RSSS) PSS=$(median $PSSS) PRIV=$(median $PRIVS)

# The tick phase, then the system calls (strace slows what it traces, so last).
PH=NA PHW=NA
if [ "$PH_S" != 0 ] && [ -n "$win" ]; then
  read -r _ _ _ PH PHW < <("$XWATCH" phase "$win" "$PH_S")
fi
SYS=NA
if [ "$SYS_S" != 0 ]; then
  st="$OUT/$NAME.strace"
  sleep_to_half
  strace -c -f -q -p "$PID" -o "$st" 2>>"$LOG" &
  ST=$!
  sleep "$SYS_S"
  kill -INT "$ST" 2>/dev/null; wait "$ST" 2>/dev/null
  SYS=$(awk -v s="$SYS_S" '$NF == "total" { printf "%.1f", $4 / s * 60 }' "$st" 2>/dev/null)
  [ -n "$SYS" ] || SYS=NA
fi
stop $PID; PID=""

# calls PATTERN DUMP: calls of the functions whose name matches, from a
# callgrind dump (names are given once with their number, then by number).
calls() {
  awk -v want="$1" '
    /^c?fn=/ { s = $0; callee = (s ~ /^cfn=/); sub(/^c?fn=/, "", s)
      if (match(s, /^\([0-9]+\)/)) { id = substr(s, 1, RLENGTH); r = substr(s, RLENGTH + 2)
        if (r != "") name[id] = r; s = name[id] }
      if (callee) to = s; next }
    /^calls=/ && to ~ want { split(substr($0, 7), a, " "); n += a[1] }
    END { print n + 0 }' "$2"
}

IR=NA TICKS=NA IRT=NA
if [ "$CG_S" != 0 ]; then
  cgo="$OUT/$NAME.callgrind"; rm -f "$cgo"*
  before=$(toplevels)
  valgrind --tool=callgrind --callgrind-out-file="$cgo" "$@" >>"$LOG" 2>&1 &
  CG=$!
  if cw=$(new_window "$CG" "$before" $(( $(ms_now) + 60000 ))) && enter_state "$cw" 60; then
    # A program asleep in poll() takes the command at its next wake-up: wait
    # for the dump to be written before reading it.
    sleep "$SETTLE_S"
    no_minute_within "$CG_S"
    sleep_to_half
    callgrind_control -z "$CG" >>"$LOG" 2>&1; c0=$(ms_now)
    sleep_to_half "$((CG_S - 1))"
    callgrind_control -d "$CG" >>"$LOG" 2>&1; c1=$(ms_now)
    for _ in $(seq 100); do ls "$cgo".* >/dev/null 2>&1 && break; sleep 0.05; done
    sleep 0.2
    dump=$(ls -t "$cgo".* 2>/dev/null | head -1)
    ir=$(awk '/^(summary|totals):/ { print $2; exit }' "$dump" 2>/dev/null)
    if [ -n "$ir" ]; then
      IR=$(awk -v i="$ir" -v el=$((c1 - c0)) 'BEGIN { printf "%.0f", i / (el / 1000) }')
      if [ -n "$PROC" ]; then
        TICKS=$(calls "^$PROC[(']" "$dump")
      else
        TICKS=$(awk -v el=$((c1 - c0)) 'BEGIN { printf "%.0f", el / 1000 }')
      fi
      [ "$TICKS" -gt 0 ] && IRT=$(awk -v i="$ir" -v t="$TICKS" 'BEGIN { printf "%.0f", i / t }')
    fi
  fi
  stop "$CG"; CG=""
fi
printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$NAME" "$MAP" "$FACE" \
  "${RSS:-NA}" "${PSS:-NA}" "${PRIV:-NA}" "$CPU" "$XCPU" "$WAKE" "$CS" "$IR" "$SYS" "$TICKS" "$IRT" \
  "${PH:-NA}" "${PHW:-NA}"
