#!/usr/bin/env bash
# run.sh - the clock side by side with its peers, in one run, as ratios.
#
#   bench/run.sh [-w SECONDS] [-c SECONDS] [-S SECONDS] [-P SECONDS] [-N CLONES] [-D CYCLES] [-r RUNS] [-q]
#   -w CPU window per program (default 60)   -c callgrind window (default 10)
#   -S system call window (default 20)       -P tick phase window (default 30)
#   -N copies for the clone test (default 20)
#   -D Setup openings before the "cycled" row (default 100)
#   -r runs, each measuring everything anew (default 1); the goals table gives
#      each run's ratio and the worst
#   -q quick: -w 15 -c 5 -S 10 -P 10
# Each program gets a fresh Xvfb of its own, but for starts.sh, which starts
# them in turn on one, and server.sh, which gives each two servers of its own
# at once. Results go to bench/out/<date>/ (with -r, to its 1/, 2/, ...):
# results.tsv, states.tsv, starts.tsv, server.tsv, clones.tsv, pass.tsv; and
# summary.md (also printed) with the goals first (bench/goals.sh).
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
ROOT="$(cd "$HERE/.." && pwd)"
W=60 C=10 S=20 P=30 N=20 D=100 R=1
while getopts "w:c:S:P:N:D:r:q" o; do
  case "$o" in
    w) W=$OPTARG ;; c) C=$OPTARG ;; S) S=$OPTARG ;; P) P=$OPTARG ;; N) N=$OPTARG ;; D) D=$OPTARG ;;
    r) R=$OPTARG ;; q) W=15 C=5 S=10 P=10 ;; *) sed -n '2,16p' "$0" >&2; exit 2 ;;
  esac
done
"$ROOT/scripts/deps.sh" bench
cmake --preset default >/dev/null
cmake --build --preset default -j 2 --target tavrin bench_face bench_xwatch bench_floor >/dev/null
export XWATCH="$ROOT/build/default/bench/bench_xwatch"
TOP="$HERE/out/$(date +%Y%m%d-%H%M%S)"
mkdir -p "$TOP"
# The clock as it ships: the build's program without its debugging sections, as
# the package and `cmake --install --strip` give it and as the peers' programs
# come (its symbols stay, for counting ticks in callgrind). A start after the
# file has left the page cache reads the whole file, 16 MB with them.
TAV="$TOP/tavrin"
objcopy --strip-debug "$ROOT/build/default/src/tavrin" "$TAV"
. "$ROOT/scripts/xvfb-lib.sh"
trap stop_xvfb EXIT

# A settings folder per variant of the clock.
plain=$(mktemp -d) res=$(mktemp -d)
printf '[TAVRIN]\nMEMORY=YES\nDISK=YES\n' >"$res/TAVRIN.INI"

on_xvfb() { start_xvfb 1024x768x24; XSERVER_PID=$XVFB_PID "$@"; stop_xvfb; }

# One run of everything into OUT.
FIFTH=$(( W / 5 > 5 ? W / 5 : 5 ))  # the windows of states.sh and starts.sh: a fifth of W, at least 5 s
one_run() {
  mkdir -p "$OUT"
  "$HERE/measure.sh" -H >"$OUT/results.tsv"
  run_one tavrin "$plain" "${CLOCK[@]}" -- "$TAV"
  # The readings are drawn by turns every fourth second, memory then disk:
  # its windows hold whole rounds of eight seconds, and its callgrind window
  # starts once each reading has been drawn twice (two rounds), as a clock
  # that has run a while draws them.
  W="$(eight "$W")" C="$(eight "$C")" S="$(eight "$S")" \
    run_one tavrin-resources "$res" "${CLOCK[@]}" -u 20 -- "$TAV"
  run_one tavrin-open "$plain" "${CLOCK[@]}" -s open -- "$TAV"
  run_one tavrin-cycled "$plain" "${CLOCK[@]}" -s "cycled:$D" -- "$TAV"
  run_one xclock "$plain" -- xclock -digital -update 1
  run_one dclock "$plain" -- dclock -seconds
  run_one wmclock "$plain" -- wmclock
  run_one conky "$plain" -- conky -c "$HERE/conky.conf"

  echo "$(date +%T) dialog states" >&2
  "$HERE/states.sh" -H >"$OUT/states.tsv"
  WINDIR=$plain on_xvfb "$HERE/states.sh" -w "$FIFTH" -P "$P" -D "$D" -o "$OUT" -- "$TAV" \
    >>"$OUT/states.tsv"

  echo "$(date +%T) starts in turn" >&2
  "$HERE/starts.sh" -H >"$OUT/starts.tsv"
  WINDIR=$plain on_xvfb "$HERE/starts.sh" -n 9 -c 5 -w "$FIFTH" -o "$OUT" -- "tavrin=$TAV" "xclock=xclock -digital -update 1" \
    "dclock=dclock -seconds" wmclock=wmclock >>"$OUT/starts.tsv"

  echo "$(date +%T) X servers' work" >&2
  "$HERE/server.sh" -H >"$OUT/server.tsv"
  WINDIR=$plain "$HERE/server.sh" -w "$S" -o "$OUT" -- "tavrin=$TAV" "xclock=xclock -digital -update 1" \
    "dclock=dclock -seconds" wmclock=wmclock "floor=$ROOT/build/default/bench/bench_floor 178" >>"$OUT/server.tsv"

  "$HERE/clones.sh" -H >"$OUT/clones.tsv"
  echo "$(date +%T) clones" >&2
  on_xvfb "$HERE/clones.sh" -N "$N" -n tavrin -t "$TAV" >>"$OUT/clones.tsv"
  on_xvfb "$HERE/clones.sh" -N "$N" -n xclock -- xclock -digital -update 1 >>"$OUT/clones.tsv"
  on_xvfb "$HERE/clones.sh" -N "$N" -n dclock -- dclock -seconds >>"$OUT/clones.tsv"
  on_xvfb "$HERE/clones.sh" -N "$N" -n wmclock -- wmclock >>"$OUT/clones.tsv"

  echo "$(date +%T) face passes" >&2
  "$HERE/face_pass.sh" "$ROOT/build/default/bench/bench_face" >"$OUT/pass.tsv"
}
eight() { echo $(( ($1 + 7) / 8 * 8 )); }  # SECONDS rounded up to whole rounds of eight
run_one() {  # NAME WINDIR [MEASURE OPTIONS] -- COMMAND...
  local name=$1 dir=$2; shift 2
  echo "$(date +%T) measuring $name" >&2
  WINDIR=$dir on_xvfb "$HERE/measure.sh" -w "$W" -c "$C" -S "$S" -o "$OUT" -n "$name" "$@" >>"$OUT/results.tsv"
}
# The clock's ticks are its face's passes; only its phase is measured (its
# goal is a fixed limit, not a peer's figure).
CLOCK=(-p PaintFace -P "$P")
DIRS=()
for r in $(seq "$R"); do
  if [ "$R" -gt 1 ]; then OUT="$TOP/$r"; echo "$(date +%T) run $r of $R" >&2; else OUT=$TOP; fi
  one_run
  DIRS+=("$OUT")
done
rm -rf "$plain" "$res"

"$HERE/summarize.sh" "${DIRS[@]}" | tee "$TOP/summary.md"
