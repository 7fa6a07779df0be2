#!/usr/bin/env bash
# states.sh - the clock's CPU and tick phase with its Setup dialog open and after many
# openings, against the same process closed.
#
#   bench/states.sh [-w SECONDS] [-P SECONDS] [-r PAIRS] [-D CYCLES] [-o DIR] [-H] -- CLOCK [ARGS...]
#   -w  each CPU window, seconds (default 12)
#   -P  each tick phase window, seconds (default 10; 0 = none)
#   -r  closed and open windows taken in turn, pairs of each kind (default 9);
#       as many windows of each kind after the openings
#   -D  openings before the last windows, these pairs' included (default 100)
#   -o  folder for the log                -H  print the header line only
#
# Runs on $DISPLAY, a dedicated Xvfb ($XSERVER_PID names its process). Prints
# one TSV line per state (closed, open, cycled): the median of its windows'
# CPU per minute of the clock and of the X server, and of its wake-ups per
# second; the median of its phase windows' median and worst delay of the face
# after the second (bench_xwatch phase: each window's worst, the typical one
# of them). Run one after another in separate processes, the states' figures
# differ by up to a tenth from how fast the machine is that minute and from
# each process's own offset; here one process takes them, the closed and open
# windows in turn, so both cancel out of the ratio. The cycled windows follow
# the openings, a minute or two after the closed ones. A phase window's worst
# is one late second in ten, set by the machine (a wake-up or the server's
# reply held back now and then, the clock's own path the same in both
# states); nine windows of each state keep one or two of those from deciding
# the median.
# A control clock runs beside it untouched (the same command with the command
# line "9 640 480", a numbered copy at 640, 480, and a settings folder of its
# own) and is measured over every CPU window: cpu_per_control is the median
# of the windows' ratios of the clock's CPU to the control's, which keeps the
# machine's pace of the minute out of the cycled windows' comparison with
# the closed ones.
set -u
WIN_S=12 PH_S=10 PAIRS=9 CYCLES=100 OUT="$(dirname "$0")/out"
XWATCH=${XWATCH:-$(dirname "$0")/../build/default/bench/bench_xwatch}
HEADER="name	cpu_ms_min	x_ms_min	wake_per_s	windows	phase_ms	phase_worst_ms	phase_windows"
HEADER+="	control_ms_min	cpu_per_control"
while getopts "w:P:r:D:o:H" o; do
  case "$o" in
    w) WIN_S=$OPTARG ;; P) PH_S=$OPTARG ;; r) PAIRS=$OPTARG ;; D) CYCLES=$OPTARG ;; o) OUT=$OPTARG ;;
    H) echo "$HEADER"; exit 0 ;; *) sed -n '2,32p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "states.sh: no command" >&2; exit 2; }
[ "$CYCLES" -ge $((2 * PAIRS)) ] || CYCLES=$((2 * PAIRS))
mkdir -p "$OUT"
LOG="$OUT/states.log"; : >"$LOG"
. "$(dirname "$0")/lib.sh"

XS=${XSERVER_PID:-$(xserver)}
[ -n "$XS" ] || { echo "states.sh: X server process unknown" >&2; exit 1; }
before=$(toplevels)
"$@" >>"$LOG" 2>&1 &
PID=$!
trap 'stop $PID' EXIT
win=$(new_window "$PID" "$before" $(( $(ms_now) + 20000 ))) || { echo "states.sh: no window" >&2; exit 1; }
before=$(toplevels) CONTROL_DIR=$(mktemp -d)
WINDIR=$CONTROL_DIR "$@" 9 640 480 >>"$LOG" 2>&1 &
CONTROL=$!
trap 'stop $PID; stop $CONTROL; rm -rf "$CONTROL_DIR"' EXIT
new_window "$CONTROL" "$before" $(( $(ms_now) + 20000 )) >/dev/null ||
  { echo "states.sh: the control clock showed no window" >&2; exit 1; }
sleep 5

# cpu_window STATE, phase_window STATE: one window's figures, appended to
# that state's lists.
declare -A CPU XCPU WAKE COUNT PH PHW PCOUNT KCPU REL
cpu_window() {
  local c x w k r
  read -r c x w _ k < <(cpu_sample "$PID" "$XS" "$WIN_S" "$CONTROL")
  r=$(awk -v c="$c" -v k="$k" 'BEGIN { print (k > 0 ? sprintf("%.3f", c / k) : "NA") }')
  CPU[$1]+=" $c" XCPU[$1]+=" $x" WAKE[$1]+=" $w" KCPU[$1]+=" $k" REL[$1]+=" $r"
  COUNT[$1]=$(( ${COUNT[$1]:-0} + 1 ))
  echo "$1 cpu window: $c ms/min, X $x, wake-ups $w/s; control $k ms/min" >>"$LOG"
}
phase_window() {
  local m w
  read -r _ _ _ m w < <("$XWATCH" phase "$win" "$PH_S")
  PH[$1]+=" ${m:-}" PHW[$1]+=" ${w:-}" PCOUNT[$1]=$(( ${PCOUNT[$1]:-0} + 1 ))
  echo "$1 phase window: median ${m:-NA} ms, worst ${w:-NA} ms" >>"$LOG"
}
# in_turn KIND: PAIRS closed and open windows of KIND taken in turn. The
# second after the dialog opens or closes draws it or what it covered: not
# a window's.
in_turn() {
  for _ in $(seq "$PAIRS"); do
    "$1_window" closed
    open_setup "$win" 20 || exit 1
    sleep 1
    "$1_window" open
    xdotool key Escape
    wait_setup 20 gone || exit 1
    sleep 1
  done
}
in_turn cpu
[ "$PH_S" != 0 ] && in_turn phase
enter_state "$win" 60 "cycled:$((CYCLES - PAIRS * (PH_S != 0 ? 2 : 1)))" || exit 1
sleep 1
for _ in $(seq "$PAIRS"); do cpu_window cycled; done
[ "$PH_S" != 0 ] && for _ in $(seq "$PAIRS"); do phase_window cycled; done

for s in closed open cycled; do
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$s" "$(median ${CPU[$s]})" "$(median ${XCPU[$s]})" \
    "$(median ${WAKE[$s]})" "${COUNT[$s]:-0}" "$(median ${PH[$s]:-})" "$(median ${PHW[$s]:-})" "${PCOUNT[$s]:-0}" \
    "$(median ${KCPU[$s]})" "$(median ${REL[$s]})"
done
