#!/usr/bin/env bash
# run.sh - the clock side by side with its peers, in one run, as ratios.
#
#   bench/run.sh [-w SECONDS] [-c SECONDS] [-N CLONES] [-q]
#   -w CPU window per program (default 60)   -c callgrind window (default 10)
#   -N copies for the clone test (default 20) -q quick: -w 15 -c 5
# Each program gets a fresh Xvfb of its own. Results go to bench/out/<date>/:
# results.tsv, clones.tsv, pass.tsv, and summary.md (also printed).
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
ROOT="$(cd "$HERE/.." && pwd)"
W=60 C=10 N=20
while getopts "w:c:N:q" o; do
  case "$o" in w) W=$OPTARG ;; c) C=$OPTARG ;; N) N=$OPTARG ;; q) W=15 C=5 ;; *) exit 2 ;; esac
done
"$ROOT/scripts/deps.sh" bench
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target tavrin bench_face >/dev/null
TAV="$ROOT/build/default/src/tavrin"
OUT="$HERE/out/$(date +%Y%m%d-%H%M%S)"
mkdir -p "$OUT"
. "$ROOT/scripts/xvfb-lib.sh"
trap stop_xvfb EXIT

# A settings folder per variant of the clock.
plain=$(mktemp -d) res=$(mktemp -d)
printf '[TAVRIN]\nMEMORY=YES\nDISK=YES\n' >"$res/TAVRIN.INI"

on_xvfb() { start_xvfb 1024x768x24; XSERVER_PID=$XVFB_PID "$@"; stop_xvfb; }

"$HERE/measure.sh" -H >"$OUT/results.tsv"
run_one() {  # NAME WINDIR COMMAND...
  local name=$1 dir=$2; shift 2
  echo "$(date +%T) measuring $name" >&2
  WINDIR=$dir on_xvfb "$HERE/measure.sh" -w "$W" -c "$C" -o "$OUT" -n "$name" -- "$@" >>"$OUT/results.tsv"
}
run_one tavrin "$plain" "$TAV"
run_one tavrin-resources "$res" "$TAV"
run_one xclock "$plain" xclock -digital -update 1
run_one dclock "$plain" dclock -seconds
run_one wmclock "$plain" wmclock
run_one conky "$plain" conky -c "$HERE/conky.conf"

"$HERE/clones.sh" -H >"$OUT/clones.tsv"
echo "$(date +%T) clones" >&2
on_xvfb "$HERE/clones.sh" -N "$N" -n tavrin -t "$TAV" >>"$OUT/clones.tsv"
on_xvfb "$HERE/clones.sh" -N "$N" -n xclock -- xclock -digital -update 1 >>"$OUT/clones.tsv"
on_xvfb "$HERE/clones.sh" -N "$N" -n dclock -- dclock -seconds >>"$OUT/clones.tsv"
on_xvfb "$HERE/clones.sh" -N "$N" -n wmclock -- wmclock >>"$OUT/clones.tsv"

echo "$(date +%T) face passes" >&2
"$HERE/face_pass.sh" "$ROOT/build/default/bench/bench_face" >"$OUT/pass.tsv"
rm -rf "$plain" "$res"

"$HERE/summarize.sh" "$OUT" | tee "$OUT/summary.md"
