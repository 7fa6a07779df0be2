#!/usr/bin/env bash
# side.sh - the clock and its peers side by side: their CPU per minute, their
# X servers' and their wake-ups, all measured over the same window.
#
#   bench/side.sh [-w SECONDS] [-D CYCLES] [-k COPIES] [-p CPU] [-o DIR] -- CLOCK [ARGS...]
#
# Starts, each on a fresh Xvfb of its own, three copies of the clock (one left
# alone, one with its Setup dialog open, one after CYCLES openings and closings,
# default 100) and the peer clocks (xclock -digital -update 1, dclock -seconds,
# wmclock). Once all are so, one window of SECONDS (default 180) measures them
# together, so that whatever else the machine does in that window falls on all.
# It shows how far one program's figure moves from one process to the next:
# the copies of the clock differ as much as the programs do.
# -k starts COPIES of each (default 1) and gives each one's median over its
# copies, with the least and the most of its CPU: one process's figure carries
# an offset of its own, which the median of several evens out.
# -p pins every program to processor CPU and every X server to CPU + 1, so that
# all run on the same two cores.
# Each copy of the clock gets its own empty settings folder ($WINDIR). Prints TSV:
#   name        tavrin, tavrin-open, tavrin-cycled, xclock, dclock, wmclock
#   cpu_ms_min  on-CPU time per minute of the program (schedstat, all threads)
#   cpu_least, cpu_most  the least and the most of it over the copies
#   x_ms_min    on-CPU time per minute of its X server
#   wake_per_s  its voluntary context switches per second
set -u
WIN_S=180 CYCLES=100 COPIES=1 PIN="" OUT="$(dirname "$0")/out"
while getopts "w:D:k:p:o:" o; do
  case "$o" in
    w) WIN_S=$OPTARG ;; D) CYCLES=$OPTARG ;; k) COPIES=$OPTARG ;; p) PIN=$OPTARG ;; o) OUT=$OPTARG ;;
    *) sed -n '2,25p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "side.sh: no clock command" >&2; exit 2; }
HERE="$(cd "$(dirname "$0")" && pwd)"
. "$HERE/lib.sh"
. "$HERE/../scripts/xvfb-lib.sh"
mkdir -p "$OUT"

PROGRAMS=(tavrin tavrin-open tavrin-cycled xclock dclock wmclock)
PSTATES=(closed open "cycled:$CYCLES" closed closed closed)
NAMES=() STATES=()  # one entry per copy
for ((p = 0; p < ${#PROGRAMS[@]}; p++)); do
  for ((c = 0; c < COPIES; c++)); do NAMES+=("${PROGRAMS[p]}") STATES+=("${PSTATES[p]}"); done
done
command_of() {  # INDEX: the copy's command line, one word per line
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
  function median(a, k,   i, j, t) {  # sorts a[1..k] in place
    for (i = 2; i <= k; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
  }
  BEGIN { split(names, n, " "); m = el / 60000 }
  { p = n[NR]; if (!(p in k)) order[++np] = p; i = ++k[p]
    cpu[p, i] = ($5 - $1) / 1e6 / m; x[p, i] = ($6 - $2) / 1e6 / m; w[p, i] = ($7 - $3) / (el / 1000) }
  END {
    print "name\tcpu_ms_min\tcpu_least\tcpu_most\tx_ms_min\twake_per_s"
    for (q = 1; q <= np; q++) {
      p = order[q]; kk = k[p]; delete a; delete b; delete c
      for (i = 1; i <= kk; i++) { a[i] = cpu[p, i]; b[i] = x[p, i]; c[i] = w[p, i] }
      mc = median(a, kk)
      printf "%s\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\n", p, mc, a[1], a[kk], median(b, kk), median(c, kk)
    }
  }'
