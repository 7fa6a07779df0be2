#!/usr/bin/env bash
# clones.sh - the cost of many copies of one clock, as one TSV line.
#
#   bench/clones.sh [-N COUNT] [-R ROUNDS] [-n NAME] [-H] -- COMMAND [ARGS...]
#   bench/clones.sh [-N COUNT] [-R ROUNDS] -t TAVRIN_BINARY  (the clock starts its own clones)
#
# On $DISPLAY (a dedicated Xvfb). Starts 1 + COUNT copies (default 20): plain
# programs are started COUNT + 1 times; the clock is started once with CLONES=COUNT
# in a fresh settings folder and launches the others itself.
# Columns: start_ms (launch -> all windows viewable, seen by bench_xwatch),
# priv_first_kb (private memory of the first copy, clean and dirty),
# priv_clone_kb (the same per further copy, mean), rss_total_kb (resident memory
# of all copies), dirty_first_kb and dirty_clone_kb (private dirty memory only:
# what each copy costs beyond the pages it shares or can drop), all read 3 s
# after the last window. $XWATCH names bench_xwatch (default: the build's).
# With -R (default 3) the whole test is made that many times and the round
# with the median start_ms is printed: one round's start moves by several
# milliseconds with what else the machine does.
set -u
N=20 R=3 NAME="" TAV=""
HEADER="name	copies	start_ms	priv_first_kb	priv_clone_kb	rss_total_kb	dirty_first_kb	dirty_clone_kb"
XWATCH=${XWATCH:-$(dirname "$0")/../build/default/bench/bench_xwatch}
while getopts "N:R:n:t:H" o; do
  case "$o" in
    N) N=$OPTARG ;; R) R=$OPTARG ;; n) NAME=$OPTARG ;; t) TAV=$OPTARG ;;
    H) echo "$HEADER"; exit 0 ;; *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ -n "$NAME" ] || NAME=$(basename "${TAV:-$1}")-x$((N + 1))
priv() { awk '/^Private_(Clean|Dirty):/ { q += $2 } END { print q + 0 }' /proc/"$1"/smaps_rollup 2>/dev/null; }
dirty() { awk '/^Private_Dirty:/ { q += $2 } END { print q + 0 }' /proc/"$1"/smaps_rollup 2>/dev/null; }
rss() { awk '/^VmRSS/ { print $2 }' /proc/"$1"/status 2>/dev/null; }

round() {
  WATCH=$(mktemp)
  "$XWATCH" windows $((N + 1)) 60 >"$WATCH" &
  XW=$!
  for _ in $(seq 200); do grep -q '^ready' "$WATCH" && break; sleep 0.01; done
  PIDS=()
  t0=$EPOCHREALTIME
  if [ -n "$TAV" ]; then
    export WINDIR=$(mktemp -d)
    printf '[TAVRIN]\nCLONES=%d\n' "$N" >"$WINDIR/TAVRIN.INI"
    "$TAV" >/dev/null 2>&1 &
    PIDS+=($!)
  else
    for _ in $(seq $((N + 1))); do "$@" >/dev/null 2>&1 & PIDS+=($!); done
  fi
  wait "$XW"
  START=$(awk -v t0="$t0" -v n=$((N + 1)) '$1 == "map" && ++k == n { printf "%.1f", ($2 - t0) * 1000 }' "$WATCH")
  [ -n "$START" ] || START=NA
  rm -f "$WATCH"
  sleep 3
  if [ -n "$TAV" ]; then  # the clones are the first copy's children
    PIDS+=($(pgrep -P "${PIDS[0]}"))
  fi
  first=$(priv "${PIDS[0]}"); dfirst=$(dirty "${PIDS[0]}"); rest=0; drest=0; total=0
  for p in "${PIDS[@]}"; do total=$((total + $(rss "$p"))); done
  for p in "${PIDS[@]:1}"; do rest=$((rest + $(priv "$p"))); drest=$((drest + $(dirty "$p"))); done
  mean() { awk -v r="$1" -v n="$(( ${#PIDS[@]} - 1 ))" 'BEGIN { printf "%.0f", n ? r / n : 0 }'; }
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$NAME" "${#PIDS[@]}" "$START" "$first" "$(mean $rest)" "$total" \
    "$dfirst" "$(mean $drest)"
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  [ -n "$TAV" ] && rm -rf "$WINDIR"
  return 0
}

# The round with the median start among those that saw every window (else the last).
for _ in $(seq "$R"); do round "$@"; done | sort -t $'\t' -k3,3g | awk -F'\t' '
  $3 != "NA" { line[++n] = $0 } { last = $0 }
  END { if (n) print line[int((n + 1) / 2)]; else if (NR) print last }'
exit 0
