#!/usr/bin/env bash
# dialog.sh [BUILD_DIR] [CYCLES] [HOLD_SECONDS] - what the Setup dialog costs,
# from bench_dialog, in memory (headless) and on a fresh Xvfb; one table:
#   first_ms, later_ms     the release's DialogBox call to the dialog painted on
#                          the server: the first opening of the process, and the
#                          median and worst of the later ones
#   cpu_ms, x_cpu_ms       on-CPU time per open/close cycle of the clock (median
#                          and worst) and of the X server (mean)
#   rss_kb                 resident memory before the first opening, after it,
#                          and after all CYCLES
#   phase_ms               how long after each second the face had drawn it
#                          (median/worst), without a dialog and with one open
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
ROOT="$(cd "$HERE/.." && pwd)"
B=${1:-$ROOT/build/default}
N=${2:-100}
HOLD=${3:-10}
. "$ROOT/scripts/xvfb-lib.sh"
trap stop_xvfb EXIT
OUT=$(mktemp)

summary() {  # BACKEND FILE: one row from bench_dialog's lines
  local first later cpu x rss closed open
  first=$(awk -F'\t' '$1 == "open" && $2 == 1 { print $3 }' "$2")
  later=$(awk -F'\t' '$1 == "open" && $2 > 1 { print $3 }' "$2" | sort -n |
    awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] "/" v[NR] }')
  cpu=$(awk -F'\t' '$1 == "cycle" { print $2 "/" $3 }' "$2")
  x=$(awk -F'\t' '$1 == "cycle" { print $4 }' "$2")
  rss=$(awk -F'\t' '$1 == "memory" { print $2 " / " $3 " / " $4 }' "$2")
  closed=$(awk -F'\t' '$1 == "phase" && $2 == "closed" { print $4 "/" $5 }' "$2")
  open=$(awk -F'\t' '$1 == "phase" && $2 == "open" { print $4 "/" $5 }' "$2")
  echo "| $1 | $first | $later | $cpu | $x | $rss | $closed | $open |"
}

echo "| backend | first_ms | later_ms median/worst | cpu_ms median/worst | x_cpu_ms | rss_kb before / 1 / $N | phase_ms closed | phase_ms open |"
echo "|---|---|---|---|---|---|---|---|"
WIN16_BACKEND=headless "$B/bench/bench_dialog" "$N" "$HOLD" >"$OUT"
summary headless "$OUT"
start_xvfb 1024x768x24
XSERVER_PID=$XVFB_PID "$B/bench/bench_dialog" "$N" "$HOLD" >"$OUT"
stop_xvfb
summary xvfb "$OUT"
rm -f "$OUT"
