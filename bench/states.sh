#!/usr/bin/env bash
# states.sh - the clock's CPU with its Setup dialog open and after N openings,
# against the clock with none, measured at the same time.
#
#   bench/states.sh [-w SECONDS] [-D CYCLES] [-o DIR] -- COMMAND [ARGS...]
#
# Starts three copies of COMMAND, each on a fresh Xvfb of its own: one left
# alone, one with its Setup dialog open, one after CYCLES openings and closings
# (default 100). Once all three are so, one window of SECONDS (default 180)
# measures them together. Measured one after another, the same clock's figure
# moves with what the machine does meanwhile: two copies side by side still
# differ by up to 6 % over a minute, and copies measured minutes apart by 10 %,
# as much as the comparison allows. Side by side over a longer window, what
# the machine does falls on all three alike.
# Each copy gets its own empty settings folder ($WINDIR). Prints TSV lines:
#   name        tavrin, tavrin-open, tavrin-cycled
#   cpu_ms_min  on-CPU time per minute of the copy (schedstat, all threads)
#   x_ms_min    on-CPU time per minute of its X server
#   wake_per_s  its voluntary context switches per second
set -u
WIN_S=180 CYCLES=100 OUT="$(dirname "$0")/out"
while getopts "w:D:o:" o; do
  case "$o" in
    w) WIN_S=$OPTARG ;; D) CYCLES=$OPTARG ;; o) OUT=$OPTARG ;; *) sed -n '2,19p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "states.sh: no command" >&2; exit 2; }
HERE="$(cd "$(dirname "$0")" && pwd)"
. "$HERE/lib.sh"
. "$HERE/../scripts/xvfb-lib.sh"
mkdir -p "$OUT"

NAMES=(tavrin tavrin-open tavrin-cycled) STATES=(closed open "cycled:$CYCLES")
CLOCKS=() SERVERS=() DISPLAYS=() DIRS=()
cleanup() {
  local p
  for p in "${CLOCKS[@]}"; do stop "$p"; done
  for p in "${SERVERS[@]}"; do XVFB_PID=$p; stop_xvfb; done
  for p in "${DIRS[@]}"; do rm -rf "$p"; done
}
trap cleanup EXIT

for i in 0 1 2; do
  start_xvfb 1024x768x24 || exit 1
  SERVERS+=("$XVFB_PID") DISPLAYS+=("$DISPLAY"); XVFB_PID=""
  DIRS+=("$(mktemp -d)")
  before=$(toplevels)
  WINDIR=${DIRS[i]} "$@" >>"$OUT/${NAMES[i]}-states.log" 2>&1 &
  CLOCKS+=("$!")
  win=$(new_window "${CLOCKS[i]}" "$before" $(( $(ms_now) + 20000 ))) &&
    enter_state "$win" 20 "${STATES[i]}" ||
    { echo "states.sh: ${NAMES[i]} did not come to its state" >&2; exit 1; }
done
# The last copy entered its state just now: give its start-up a moment to end.
sleep 5

sample() {  # the three copies' and servers' CPU and wake-ups, one line each
  local i
  for i in 0 1 2; do
    echo "$(sched_ns "${CLOCKS[i]}") $(sched_ns "${SERVERS[i]}") $(switches "${CLOCKS[i]}")"
  done
}
sleep_to_half
before=$(sample); w0=$(ms_now)
sleep_to_half "$((WIN_S - 1))"
after=$(sample); w1=$(ms_now)
for i in 0 1 2; do
  kill -0 "${CLOCKS[i]}" 2>/dev/null || { echo "states.sh: ${NAMES[i]} ended early" >&2; exit 1; }
done
paste -d ' ' <(echo "$before") <(echo "$after") | awk -v el=$((w1 - w0)) -v names="${NAMES[*]}" '
  BEGIN { split(names, n, " "); m = el / 60000; print "name\tcpu_ms_min\tx_ms_min\twake_per_s" }
  { printf "%s\t%.2f\t%.2f\t%.2f\n", n[NR], ($5 - $1) / 1e6 / m, ($6 - $2) / 1e6 / m, ($7 - $3) / (el / 1000) }'
