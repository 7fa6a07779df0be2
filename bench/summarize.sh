#!/usr/bin/env bash
# summarize.sh RUNDIR... - the goals over one or more bench/run.sh runs
# (goals.sh), then the tables of each run, with the clock's figures as ratios
# to each peer's (below 1: the clock needs less).
set -u
HERE="$(cd "$(dirname "$0")" && pwd)"
[ $# -ge 1 ] || { echo "usage: $0 RUNDIR..." >&2; exit 2; }
table() {  # TSV file -> markdown
  awk -F'\t' 'NR == 1 { h = "|"; s = "|"; for (i = 1; i <= NF; i++) { h = h " " $i " |"; s = s "---|" }
    print h; print s; next } { l = "|"; for (i = 1; i <= NF; i++) l = l " " $i " |"; print l }' "$1"
}
echo "## Goals ($# run$([ $# -gt 1 ] && echo s))"; echo
"$HERE/goals.sh" "$@"; echo
ratios() {  # TSV file, our row name, columns...
  local f=$1 me=$2; shift 2
  awk -F'\t' -v me="$me" -v cols="$*" '
    NR == 1 { for (i = 1; i <= NF; i++) idx[$i] = i; next }
    { row[$1] = $0; names[++n] = $1 }
    END {
      split(cols, c, " "); split(row[me], m, "\t")
      h = "| " me " / peer |"; s = "|---|"
      for (k = 1; k <= length(c); k++) { h = h " " c[k] " |"; s = s "---|" }
      print h; print s
      for (j = 1; j <= n; j++) {
        if (names[j] ~ "^" me) continue
        split(row[names[j]], p, "\t"); l = "| " names[j] " |"
        for (k = 1; k <= length(c); k++) {
          a = m[idx[c[k]]]; b = p[idx[c[k]]]
          l = l " " ((a == "NA" || b == "NA" || b + 0 == 0) ? "-" : sprintf("%.2f", a / b)) " |"
        }
        print l
      }
    }' "$f"
}
run=0
for D in "$@"; do
  [ $# -gt 1 ] && run=$((run + 1)) || run=""
  echo "## Programs${run:+, run $run} ($(basename "$D"))"; echo
  table "$D/results.tsv"; echo
  echo "## Ratios"; echo
  ratios "$D/results.tsv" tavrin map_ms face_ms rss_kb priv_kb cpu_ms_min x_ms_min wake_per_s sys_per_min \
    ir_per_tick; echo
  echo "With both readings on (the row tavrin is the same clock without them):"; echo
  ratios "$D/results.tsv" tavrin-resources cpu_ms_min x_ms_min wake_per_s sys_per_min ir_per_tick rss_kb; echo
  if [ -s "$D/states.tsv" ]; then
    echo "## The Setup dialog's states, one process (states.sh)"; echo
    table "$D/states.tsv"; echo
  fi
  if [ -s "$D/starts.tsv" ]; then
    echo "## Starts in turn on one server (starts.sh)"; echo
    table "$D/starts.tsv"; echo
  fi
  if [ -s "$D/server.tsv" ]; then
    echo "## The X servers' work, counted (server.sh)"; echo
    table "$D/server.tsv"; echo
  fi
  echo "## Clones"; echo
  table "$D/clones.tsv"; echo
  ratios "$D/clones.tsv" tavrin start_ms priv_first_kb priv_clone_kb dirty_clone_kb rss_total_kb; echo
  if [ -s "$D/pass.tsv" ]; then
    echo "## One pass of the face painter"; echo
    table "$D/pass.tsv"; echo
  fi
done
