#!/usr/bin/env bash
# Clones whose own sections hold CLONES: an instance never starts a clone
# whose window runs already (its own included), so every settings file gives
# a bounded number of processes; the clones that do not run still start.
#
# Each process writes a trace file of its own (%p). The run has settled when
# every process has had a timer tick (its start-up, launches included, is
# over) and there is one process for each start of ours and each launch
# traced; only then are they counted.
. "$(dirname "$0")/lib.sh"

TRACES="$WORK/traces"
export WIN16_TRACE=msg,exec WIN16_TRACE_FILE="$TRACES/trace.%p.log"

traces() { ls "$TRACES"/trace.*.log 2>/dev/null || true; }
processes() { traces | wc -l; }
launched() { cat $(traces) /dev/null | grep -c 'WinExec .* result=33' || true; }
ticked() { grep -L 'WM_TIMER' $(traces) /dev/null | grep -vc '^/dev/null$' || true; }

# settle STARTS: waits (bounded) until the run has settled, as said above.
settle() {
  local starts="$1" i
  for i in $(seq 600); do
    if [ "$(processes)" -gt 0 ] && [ "$(ticked)" = 0 ] &&
       [ "$(processes)" = $((starts + $(launched))) ]; then
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# end_all: ends every clock of the case, by the pids its traces name.
end_all() {
  local f pid
  for f in $(traces); do
    pid=${f##*/trace.}
    pid=${pid%.log}
    kill "$pid" 2>/dev/null || true
  done
  for f in $(traces); do
    pid=${f##*/trace.}
    wait_gone "${pid%.log}" 10 || fail "clock ${pid%.log} did not end"
  done
  rm -f "$TRACES"/trace.*.log
}

# run NAME INI STARTS MAX TITLES... : writes the file, starts the first
# instance STARTS times (or clone 1 when STARTS is "clone1"), and checks that
# the settled count is at most MAX with every title on the screen.
run() {
  local name="$1" ini="$2" starts="$3" max="$4" title n count
  shift 4
  mkdir -p "$TRACES"
  printf "$ini" >"$WINDIR/TAVRIN.INI"
  if [ "$starts" = clone1 ]; then
    start_clock 1 10 16
    starts=1
  else
    for n in $(seq "$starts"); do start_clock; done
  fi
  settle "$starts" || fail "$name: did not settle: $(processes) processes, $(launched) launches"
  count=$(processes)
  note "$name: $count processes"
  [ "$count" -le "$max" ] || fail "$name: $count processes, at most $max may run"
  for title in "$@"; do
    wait_window "$title" 5 >/dev/null || fail "$name: no $title window"
  done
  COUNT=$count
}

run chain '[TAVRIN]\nCLONES=1\n[TAVRIN1]\nCLONES=1\n' 1 2 TAVRIN TAVRIN1
[ "$COUNT" = 2 ] || fail "chain: $COUNT processes, want 2"
end_all

run self '[TAVRIN1]\nCLONES=1\n' clone1 1 TAVRIN1
end_all

# Every clone's section starts every clone. At most 2^4 processes can come
# of one start (a clone started twice before its window shows, and so on);
# the first instance started again once all run starts nothing.
STORM='[TAVRIN]\nCLONES=4\n[TAVRIN1]\nCLONES=4\n[TAVRIN2]\nCLONES=4\n[TAVRIN3]\nCLONES=4\n[TAVRIN4]\nCLONES=4\n'
run storm "$STORM" 1 16 TAVRIN TAVRIN1 TAVRIN2 TAVRIN3 TAVRIN4
before=$COUNT
start_clock
settle 2 || fail "storm: the second first instance did not settle"
[ "$(processes)" = $((before + 1)) ] ||
  fail "storm: a second first instance made $(processes) processes of $before"
end_all

run "storm, three first instances at once" "$STORM" 3 48 TAVRIN TAVRIN1 TAVRIN2 TAVRIN3 TAVRIN4
end_all
echo "PASS"
