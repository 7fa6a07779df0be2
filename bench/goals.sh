#!/usr/bin/env bash
# goals.sh RUNDIR... - whether the clock's goals hold, from one or more runs of
# bench/run.sh (each RUNDIR holds its results.tsv, clones.tsv, states.tsv,
# starts.tsv and server.tsv).
#
# One row per goal: the ratio of each run (the clock's figure over the peer's,
# or over the limit for a figure with a fixed limit), the worst of them, the
# limit, and whether the worst keeps it. "best peer" is, in each run, the clock
# peer (xclock, dclock, wmclock) with the lowest figure. A row marked "aim" is
# a further target, not a goal; "info" has no limit. All limits are upper
# bounds: below 1 the clock needs less.
set -u
[ $# -ge 1 ] || { echo "usage: $0 RUNDIR..." >&2; exit 2; }

# The goals: label | table | row | column | against (row, "best" or =LIMIT) | limit | kind
GOALS='instructions per tick, plain face, × wmclock|results|tavrin|ir_per_tick|wmclock|1.0|goal
instructions per tick, plain face, × wmclock|results|tavrin|ir_per_tick|wmclock|0.5|aim
instructions per tick, plain face, × dclock|results|tavrin|ir_per_tick|dclock|-|info
resource line on: instructions per tick, × the plain face|results|tavrin-resources|ir_per_tick|tavrin|1.5|goal
private dirty memory per extra copy, × wmclock|clones|tavrin|dirty_clone_kb|wmclock|1.0|goal
resident memory, × dclock|results|tavrin|rss_kb|dclock|1.0|goal
resident memory, × wmclock|results|tavrin|rss_kb|wmclock|1.0|aim
exec to first painted face, × wmclock, in turn|starts|tavrin|face_ms|wmclock|1.0|goal
exec to first painted face, × wmclock, separate servers|results|tavrin|face_ms|wmclock|-|info
21 copies start, × wmclock|clones|tavrin|start_ms|wmclock|1.0|goal
CPU per minute, × best peer, in turn|starts|tavrin|cpu_ms_min|best|1.0|goal
CPU per minute, × best peer, separate servers|results|tavrin|cpu_ms_min|best|-|info
X-server instructions per second, × best peer|server|tavrin|x_ir_per_s|best|1.0|goal
X-server instructions per second, × bench_floor|server|tavrin|x_ir_per_s|floor|-|info
X-server system calls per minute, × best peer|server|tavrin|x_sys_per_min|best|1.0|goal
X-server wake-ups per second, × best peer|server|tavrin|x_wake_per_s|best|1.0|goal
X-server CPU per minute, × best peer, in turn|starts|tavrin|x_ms_min|best|-|info
X-server CPU per minute, × best peer, separate servers|results|tavrin|x_ms_min|best|-|info
system calls per minute, × best peer|results|tavrin|sys_per_min|best|1.0|goal
wake-ups per second, × best peer|results|tavrin|wake_per_s|best|1.0|goal
tick phase median, × 2 ms|results|tavrin|phase_ms|=2|1.0|goal
tick phase worst, × 10 ms|results|tavrin|phase_worst_ms|=10|1.0|goal'
# What the clock costs its X server is judged by counts of the server's work
# (server.sh): its instructions (callgrind), system calls and wake-ups, which
# come out the same from run to run. Its on-CPU time, about a millisecond a
# minute, moves by a third between windows of one program, more than the
# clock and its peers differ when they ask the same of the server: it is
# shown for information.
# Exec to first face and CPU per minute against the peers come from their
# starts taken in turn on one server (starts.sh); measure.sh's figures, each
# program on its own server minutes apart, are shown for information.
# The dialog's CPU and tick phase goals compare one process with itself
# (states.sh: closed and open windows in turn); the same figures from
# separate processes, one after the other, are shown beside them for
# information.
for state in open:"Setup open" cycled:"after 100 Setup openings"; do
  row=tavrin-${state%%:*} what=${state#*:}
  for f in "instructions per tick|ir_per_tick" "wake-ups per second|wake_per_s" "resident memory|rss_kb"; do
    GOALS+=$'\n'"$what: ${f%%|*}, × closed|results|$row|${f#*|}|tavrin|1.1|goal"
  done
  # The open windows alternate with the closed ones; the cycled ones follow
  # the openings minutes later, so their CPU is held against a control
  # clock's over the same windows.
  [ "${state%%:*}" = open ] && cpu=goal rel=info || cpu=info rel=goal
  GOALS+=$'\n'"$what: CPU per minute, × closed, in one process|states|${state%%:*}|cpu_ms_min|closed|1.1|$cpu"
  GOALS+=$'\n'"$what: CPU per minute over a control clock's, × closed, in one process|states|${state%%:*}|cpu_per_control|closed|1.1|$rel"
  GOALS+=$'\n'"$what: CPU per minute, × closed, separate processes|results|$row|cpu_ms_min|tavrin|-|info"
  for f in "tick phase median|phase_ms" "tick phase worst|phase_worst_ms"; do
    GOALS+=$'\n'"$what: ${f%%|*}, × closed, in one process|states|${state%%:*}|${f#*|}|closed|1.1|goal"
    GOALS+=$'\n'"$what: ${f%%|*}, × closed, separate processes|results|$row|${f#*|}|tavrin|-|info"
  done
done

for d in "$@"; do
  for t in results clones states starts server; do
    [ -s "$d/$t.tsv" ] && awk -F'\t' -v run="$d" -v t="$t" \
      'NR == 1 { for (i = 1; i <= NF; i++) c[i] = $i; next }
       { for (i = 2; i <= NF; i++) print "V\t" run "\t" t "\t" $1 "\t" c[i] "\t" $i }' "$d/$t.tsv"
  done
done | awk -F'\t' -v goals="$GOALS" -v nruns=$# '
  $1 == "V" { if (!($2 in seen)) { seen[$2] = 1; runs[++n] = $2 }
              v[$2, $3, $4, $5] = $6; next }
  function fig(x) { return x >= 10000 ? sprintf("%.1fk", x / 1000) : (x >= 100 ? sprintf("%.0f", x) : sprintf("%.2f", x)) }
  function known(x) { return x != "" && x != "NA" }
  END {
    h = "| goal |"; s = "|---|"
    for (r = 1; r <= n; r++) { h = h (n > 1 ? " run " r " |" : " ratio (clock / against) |"); s = s "---|" }
    if (n > 1) { h = h " worst |"; s = s "---|" }
    print h " limit | holds |"; print s "---|---|"
    ng = split(goals, g, "\n")
    for (k = 1; k <= ng; k++) {
      split(g[k], f, "|"); label = f[1]; t = f[2]; me = f[3]; col = f[4]; ag = f[5]; lim = f[6]; kind = f[7]
      line = "| " label (kind == "aim" ? " (aim)" : "") " |"; worst = ""; missing = 0
      for (r = 1; r <= n; r++) {
        a = v[runs[r], t, me, col]; who = ag
        if (ag ~ /^=/) { b = substr(ag, 2) + 0; who = "" }
        else if (ag == "best") {
          b = ""; split("xclock dclock wmclock", peers, " ")
          for (p = 1; p <= 3; p++) { x = v[runs[r], t, peers[p], col]
            if (known(x) && (b == "" || x + 0 < b + 0)) { b = x; who = peers[p] } }
        } else b = v[runs[r], t, ag, col]
        if (!known(a) || !known(b) || b + 0 == 0) { line = line " - |"; missing = 1; continue }
        q = a / b
        line = line sprintf(" %.2f (%s / %s%s) |", q, fig(a), who == "" ? "" : who " ", fig(b))
        if (worst == "" || q > worst) worst = q
      }
      if (n > 1) line = line (worst == "" ? " - |" : sprintf(" %.2f |", worst))
      if (kind == "info") verdict = "-"
      else if (missing || worst == "") verdict = "unmeasured"
      else verdict = (worst <= lim + 1e-9) ? "yes" : "no"
      print line " " (kind == "info" ? "-" : lim) " | " verdict " |"
    }
  }'
