#!/usr/bin/env bash
# side.sh - the clock and its peers side by side: their CPU per minute, their
# X servers' and their wake-ups, all measured over the same window.
#
#   bench/side.sh [-w SECONDS] [-D CYCLES] [-p CPU] [-o DIR] -- CLOCK [ARGS...]
#
# Starts, each on a fresh Xvfb of its own, three copies of the clock (one left
# alone, one with its Setup dialog open, one after CYCLES openings and closings,
# default 100) and the peer clocks (xclock -digital -update 1, dclock -seconds,
# wmclock). Once all are so, one window of SECONDS (default 180) measures them
# together, so that whatever else the machine does in that window falls on all.
# It shows how far one program's figure moves from one process to the next:
# the copies of the clock differ as much as the programs do.
# -p pins every program to processor CPU and every X server to CPU + 1, so that
# all run on the same two cores.
# Each copy of the clock gets its own empty settings folder ($WINDIR). Prints TSV:
#   name        tavrin, tavrin-open, tavrin-cycled, xclock, dclock, wmclock
#   cpu_ms_min  on-CPU time per minute of the program (schedstat, all threads)
#   x_ms_min    on-CPU time per minute of its X server
#   wake_per_s  its voluntary context switches per second
set -u
WIN_S=180 CYCLES=100 PIN="" OUT="$(dirname "$0")/out"
while getopts "w:D:p:o:" o; do
  case "$o" in
    w) WIN_S=$OPTARG ;; D) CYCLES=$OPTARG ;; p) PIN=$OPTARG ;; o) OUT=$OPTARG ;;
    *) sed -n '2,21p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "side.sh: no clock command" >&2; exit 2; }
HERE="$(cd "$(dirname "$0")" && pwd)"
. "$HERE/lib.sh"
. "$HERE/../scripts/xvfb-lib.sh"
mkdir -p "$OUT"

NAMES=(tavrin tavrin-open tavrin-cycled xclock dclock wmclock)
STATES=(closed open "cycled:$CYCLES" closed closed closed)
command_of() {  # INDEX: the program's command line, one word per line
  case "${NAMES[$1]}" in
    tavrin*) printf '%s\n' "${CLOCK[@]}" ;;
    xclock) printf '%s\n' xclock -digital -update 1 ;;
    dclock) printf '%s\n' dclock -seconds ;;
    wmclock) echo wmclock ;;
  esac
}
CLOCK=("$@") PIDS=() SERVERS=() DIRS=()
cleanup() {
  local p
  for p in "${PIDS[@]}"; do stop "$p"; done
  for p in "${SERVERS[@]}"; do XVFB_PID=$p; stop_xvfb; done
  for p in "${DIRS[@]}"; do rm -rf "$p"; done
}
trap cleanup EXIT

n=${#NAMES[@]}
for ((i = 0; i < n; i++)); do
  start_xvfb 1024x768x24 || exit 1
  SERVERS+=("$XVFB_PID"); XVFB_PID=""
  [ -z "$PIN" ] || taskset -a -p -c $((PIN + 1)) "${SERVERS[i]}" >/dev/null
  DIRS+=("$(mktemp -d)")
  mapfile -t cmd < <(command_of "$i")
  before=$(toplevels)
  WINDIR=${DIRS[i]} ${PIN:+taskset -c "$PIN"} "${cmd[@]}" >>"$OUT/${NAMES[i]}-side.log" 2>&1 &
  PIDS+=("$!")
  win=$(new_window "${PIDS[i]}" "$before" $(( $(ms_now) + 20000 ))) &&
    enter_state "$win" 20 "${STATES[i]}" ||
    { echo "side.sh: ${NAMES[i]} did not come to its state" >&2; exit 1; }
done
# The last program came to its state just now: give its start-up a moment to end.
sleep 5

sample() {  # each program's and its server's CPU, and its wake-ups: one line each
  for ((i = 0; i < n; i++)); do
    echo "$(sched_ns "${PIDS[i]}") $(sched_ns "${SERVERS[i]}") $(switches "${PIDS[i]}")"
  done
}
sleep_to_half
before=$(sample); w0=$(ms_now)
sleep_to_half "$((WIN_S - 1))"
after=$(sample); w1=$(ms_now)
for ((i = 0; i < n; i++)); do
  kill -0 "${PIDS[i]}" 2>/dev/null || { echo "side.sh: ${NAMES[i]} ended early" >&2; exit 1; }
done
paste -d ' ' <(echo "$before") <(echo "$after") | awk -v el=$((w1 - w0)) -v names="${NAMES[*]}" '
  BEGIN { split(names, n, " "); m = el / 60000; print "name\tcpu_ms_min\tx_ms_min\twake_per_s" }
  { printf "%s\t%.2f\t%.2f\t%.2f\n", n[NR], ($5 - $1) / 1e6 / m, ($6 - $2) / 1e6 / m, ($7 - $3) / (el / 1000) }'
