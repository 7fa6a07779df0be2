#!/usr/bin/env bash
# starts.sh - the clock and its peers started in turn on one X server: launch
# to first window and to first painted face, and CPU per minute.
#
#   bench/starts.sh [-n ROUNDS] [-c ROUNDS] [-w SECONDS] [-o DIR] [-H] -- NAME=COMMAND...
#   -n  rounds (default 9): each round starts every program once, in the order
#       given, each round beginning one program further on
#   -c  of those rounds, the last ones in which each start also runs a CPU
#       window before it is stopped (default 0)
#   -w  that window, seconds (default 12), from 5 s after the launch
#   -o  folder for the log                -H  print the header line only
#
# Runs on $DISPLAY, a dedicated Xvfb ($XSERVER_PID names its process). A
# COMMAND is split at its blanks. Each start is watched by bench_xwatch as in
# measure.sh. Prints one TSV line per program: the median over its starts of
# launch to its first viewable window (map_ms) and to that window's first
# painted face (face_ms), how many starts showed a face, and the median over
# its CPU windows of its CPU per minute, the X server's and its wake-ups per
# second (as measure.sh's). measure.sh starts each program on a server of its
# own, minutes after the program before it; the machine's pace moves by a
# tenth and more between such minutes, and here it falls on every program
# alike.
set -u
ROUNDS=9 CPU_ROUNDS=0 WIN_S=12 OUT="$(dirname "$0")/out"
XWATCH=${XWATCH:-$(dirname "$0")/../build/default/bench/bench_xwatch}
HEADER="name	map_ms	face_ms	faces	starts	cpu_ms_min	x_ms_min	wake_per_s	cpu_windows"
while getopts "n:c:w:o:H" o; do
  case "$o" in
    n) ROUNDS=$OPTARG ;; c) CPU_ROUNDS=$OPTARG ;; w) WIN_S=$OPTARG ;; o) OUT=$OPTARG ;;
    H) echo "$HEADER"; exit 0 ;; *) sed -n '2,22p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "starts.sh: no program" >&2; exit 2; }
for p in "$@"; do
  [[ $p == ?*=?* ]] || { echo "starts.sh: $p is not NAME=COMMAND" >&2; exit 2; }
done
mkdir -p "$OUT"
LOG="$OUT/starts.log"; : >"$LOG"
. "$(dirname "$0")/lib.sh"
XS=${XSERVER_PID:-$(xserver)}
[ "$CPU_ROUNDS" = 0 ] || [ -n "$XS" ] || { echo "starts.sh: X server process unknown" >&2; exit 1; }

WATCH=$(mktemp) PID="" XW=""
trap 'stop "$PID"; stop "$XW"; rm -f "$WATCH"' EXIT
declare -A MAPS FACES SEEN CPU XCPU WAKE COUNT
PROGRAMS=("$@")
for r in $(seq "$ROUNDS"); do
  # Each round begins one program further on, so that none is always first
  # (on the server's first start of all, or after a given peer).
  for k in $(seq 0 $(($# - 1))); do
    p=${PROGRAMS[$(( (r - 1 + k) % $# ))]}
    name=${p%%=*}
    read -r -a cmd <<<"${p#*=}"
    watched_start "$WATCH" "$LOG" "${cmd[@]}"
    MAPS[$name]+=" $MAP_MS" FACES[$name]+=" $FACE_MS"
    [ -n "$FACE_MS" ] && SEEN[$name]=$(( ${SEEN[$name]:-0} + 1 ))
    line="round $r $name: map ${MAP_MS:-NA} ms, face ${FACE_MS:-NA} ms"
    if [ "$r" -gt $((ROUNDS - CPU_ROUNDS)) ]; then
      sleep_since "$T0" 5
      read -r c x w _ < <(cpu_sample "$PID" "$XS" "$WIN_S")
      CPU[$name]+=" $c" XCPU[$name]+=" $x" WAKE[$name]+=" $w" COUNT[$name]=$(( ${COUNT[$name]:-0} + 1 ))
      line+="; $c ms/min, X $x, wake-ups $w/s"
    fi
    stop "$PID"; PID=""
    echo "$line" >>"$LOG"
  done
done
for p in "$@"; do
  name=${p%%=*}
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "$(median ${MAPS[$name]})" "$(median ${FACES[$name]})" \
    "${SEEN[$name]:-0}" "$ROUNDS" "$(median ${CPU[$name]:-})" "$(median ${XCPU[$name]:-})" \
    "$(median ${WAKE[$name]:-})" "${COUNT[$name]:-0}"
done
