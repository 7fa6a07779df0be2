#!/usr/bin/env bash
# clones.sh - the cost of many copies of one clock, as one TSV line.
#
#   bench/clones.sh [-N COUNT] [-n NAME] [-H] -- COMMAND [ARGS...]
#   bench/clones.sh [-N COUNT] -t TAVRIN_BINARY      (the clock starts its own clones)
#
# On $DISPLAY (a dedicated Xvfb). Starts 1 + COUNT copies (default 20): plain
# programs are started COUNT + 1 times; the clock is started once with CLONES=COUNT
# in a fresh settings folder and launches the others itself.
# Columns: start_ms (launch -> all windows viewable), priv_first_kb (private memory
# of the first copy), priv_clone_kb (private memory per further copy, mean),
# rss_total_kb (resident memory of all copies), all read 3 s after the last window.
set -u
N=20 NAME="" TAV=""
HEADER="name	copies	start_ms	priv_first_kb	priv_clone_kb	rss_total_kb"
while getopts "N:n:t:H" o; do
  case "$o" in
    N) N=$OPTARG ;; n) NAME=$OPTARG ;; t) TAV=$OPTARG ;; H) echo "$HEADER"; exit 0 ;; *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ -n "$NAME" ] || NAME=$(basename "${TAV:-$1}")-x$((N + 1))
ms_now() { echo $(( ${EPOCHREALTIME/./} / 1000 )); }
count() { xdotool search --maxdepth 1 --onlyvisible --name '' 2>/dev/null | wc -l; }
priv() { awk '/^Private_(Clean|Dirty):/ { q += $2 } END { print q + 0 }' /proc/"$1"/smaps_rollup 2>/dev/null; }
rss() { awk '/^VmRSS/ { print $2 }' /proc/"$1"/status 2>/dev/null; }

base=$(count)
PIDS=()
t0=$(ms_now)
if [ -n "$TAV" ]; then
  export WINDIR=$(mktemp -d)
  printf '[TAVRIN]\nCLONES=%d\n' "$N" >"$WINDIR/TAVRIN.INI"
  "$TAV" >/dev/null 2>&1 &
  PIDS+=($!)
else
  for _ in $(seq $((N + 1))); do "$@" >/dev/null 2>&1 & PIDS+=($!); done
fi
START=NA
while [ "$(ms_now)" -lt $((t0 + 60000)) ]; do
  [ $(( $(count) - base )) -ge $((N + 1)) ] && { START=$(( $(ms_now) - t0 )); break; }
  sleep 0.02
done
sleep 3
if [ -n "$TAV" ]; then  # the clones are the first copy's children
  PIDS+=($(pgrep -P "${PIDS[0]}"))
fi
first=$(priv "${PIDS[0]}"); rest=0; total=0
for p in "${PIDS[@]}"; do total=$((total + $(rss "$p"))); done
for p in "${PIDS[@]:1}"; do rest=$((rest + $(priv "$p"))); done
per=$(awk -v r="$rest" -v n="$(( ${#PIDS[@]} - 1 ))" 'BEGIN { printf "%.0f", n ? r / n : 0 }')
printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$NAME" "${#PIDS[@]}" "$START" "$first" "$per" "$total"
for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
wait 2>/dev/null
[ -n "$TAV" ] && rm -rf "$WINDIR"
exit 0
