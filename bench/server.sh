#!/usr/bin/env bash
# server.sh - what each program asks of its X server, counted rather than
# timed: the server's instructions per second (the server run under
# callgrind), its system calls per minute (strace -c) and its wake-ups per
# second.
#
#   bench/server.sh [-w SECONDS] [-o DIR] [-H] -- NAME=COMMAND...
#   -w  window, seconds (default 20)      -o  folder for logs and dumps
#   -H  print the header line only
#
# Every program gets two fresh Xvfb servers of its own, one under callgrind
# and one plain, and all of them run at once: the figures are counts of the
# servers' work, which other processes on the machine do not change. After
# 8 s (the slower server's first face), the same window on every server,
# from half a second past a wall-clock second and holding no minute change:
# the callgrind servers' instructions and the plain servers' voluntary
# context switches (wake-ups); then a second window in which strace counts
# the plain servers' system calls (tracing adds stops of its own, hence the
# window apart). A COMMAND is split at its blanks; $WINDIR, if set, is
# copied for each program so that no two instances share a settings file.
# The on-CPU time of a server that wakes once a second is about a
# millisecond a minute and moves by a third from one window to the next
# with what else the machine does; these counts are the same from run to
# run.
# Columns: name, x_ir_per_s, x_sys_per_min, x_wake_per_s.
set -u
WIN_S=20 OUT="$(dirname "$0")/out"
HEADER="name	x_ir_per_s	x_sys_per_min	x_wake_per_s"
while getopts "w:o:H" o; do
  case "$o" in
    w) WIN_S=$OPTARG ;; o) OUT=$OPTARG ;;
    H) echo "$HEADER"; exit 0 ;; *) sed -n '2,24p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "server.sh: no program" >&2; exit 2; }
for p in "$@"; do
  [[ $p == ?*=?* ]] || { echo "server.sh: $p is not NAME=COMMAND" >&2; exit 2; }
done
mkdir -p "$OUT"
LOG="$OUT/server.log"; : >"$LOG"
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../scripts/xvfb-lib.sh"

TMP=$(mktemp -d) PIDS=()
trap 'for p in "${PIDS[@]}"; do stop "$p"; done; rm -rf "$TMP"' EXIT
# server NAME KIND [WRAPPER...]: starts an Xvfb (under WRAPPER), then the
# program NAME on it; sets SERVER (the server's process).
server() {
  local name=$1 kind=$2; shift 2
  start_xvfb 1024x768x24 "$@" || { echo "server.sh: no server for $name" >&2; exit 1; }
  SERVER=$XVFB_PID
  PIDS+=("$SERVER")
  local dir="$TMP/$name.$kind.windir"
  mkdir -p "$dir"; [ -n "${WINDIR:-}" ] && cp -r "$WINDIR"/. "$dir"/
  WINDIR="$dir" "${CMD[@]}" >>"$LOG" 2>&1 &
  PIDS+=($!)
}
declare -A CG PLAIN
for p in "$@"; do
  name=${p%%=*}
  read -r -a CMD <<<"${p#*=}"
  rm -f "$OUT/$name.xserver.callgrind"*
  server "$name" cg valgrind --tool=callgrind --callgrind-out-file="$OUT/$name.xserver.callgrind"
  CG[$name]=$SERVER
  server "$name" plain
  PLAIN[$name]=$SERVER
done
sleep 8
kill -0 "${PIDS[@]}" 2>/dev/null || { echo "server.sh: a server or a program has ended early (log: $LOG)" >&2; exit 1; }
# Both windows ahead of a minute change (which draws more than a second).
s=$((10#$(date +%S)))
[ $((s + 2 * WIN_S + 6)) -lt 60 ] || sleep $((61 - s))

declare -A W0 W1
sleep_to_half
for name in "${!CG[@]}"; do callgrind_control -z "${CG[$name]}" >>"$LOG" 2>&1; done
for name in "${!PLAIN[@]}"; do read -r W0[$name] _ < <(switches "${PLAIN[$name]}"); done
c0=$(ms_now)
sleep_to_half "$((WIN_S - 1))"
for name in "${!PLAIN[@]}"; do read -r W1[$name] _ < <(switches "${PLAIN[$name]}"); done
c1=$(ms_now)
for name in "${!CG[@]}"; do callgrind_control -d "${CG[$name]}" >>"$LOG" 2>&1; done

declare -A ST
sleep_to_half
for name in "${!PLAIN[@]}"; do
  strace -c -q -p "${PLAIN[$name]}" -o "$OUT/$name.xserver.strace" 2>>"$LOG" &
  ST[$name]=$!
done
sleep "$WIN_S"
for name in "${!ST[@]}"; do kill -INT "${ST[$name]}" 2>/dev/null; done
wait "${ST[@]}" 2>/dev/null

for p in "$@"; do
  name=${p%%=*}
  dump=$(ls -t "$OUT/$name.xserver.callgrind".* 2>/dev/null | head -1)
  ir=$(awk '/^(summary|totals):/ { print $2; exit }' "$dump" 2>/dev/null)
  sys=$(awk -v s="$WIN_S" '$NF == "total" { printf "%.1f", $4 / s * 60 }' "$OUT/$name.xserver.strace" 2>/dev/null)
  printf '%s\t%s\t%s\t%s\n' "$name" \
    "$(awk -v i="${ir:-}" -v el=$((c1 - c0)) 'BEGIN { print (i == "" ? "NA" : sprintf("%.0f", i / (el / 1000))) }')" \
    "${sys:-NA}" \
    "$(awk -v a="${W0[$name]:-}" -v b="${W1[$name]:-}" -v el=$((c1 - c0)) \
      'BEGIN { print (a == "" || b == "" ? "NA" : sprintf("%.2f", (b - a) / (el / 1000))) }')"
done
