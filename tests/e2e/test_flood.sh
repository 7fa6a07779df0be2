#!/usr/bin/env bash
# A million messages posted by another client, while the clock runs and
# while it is stopped (so that the X server piles them up and hands them over
# in one go): the face keeps ticking, memory comes back near where it was,
# and a WM_DESTROY posted afterwards still ends the clock.
. "$(dirname "$0")/lib.sh"
: "${WIN16_FLOOD:?set WIN16_FLOOD to the flooding tool}"
: "${WIN16_POST:?set WIN16_POST to the posting tool}"

SLACK_KB=2048  # "near its level": what the heap may keep of a flood
TRACE="$WORK/trace.log"
export WIN16_TRACE=gdi WIN16_TRACE_FILE="$TRACE"

rss() { awk '/^VmRSS:/ {print $2}' "/proc/$CLOCK_PID/status"; }
ticks() { grep -c DrawText "$TRACE" || true; }

# wait_ticks N: until the face has been drawn N more times (bounded).
wait_ticks() {
  local want=$(($(ticks) + $1)) i
  for i in $(seq 100); do
    [ "$(ticks)" -ge "$want" ] && return 0
    sleep 0.05
  done
  return 1
}

# settle BEFORE: until the resident memory is within the slack of BEFORE
# (bounded); sets AFTER.
settle() {
  local i
  for i in $(seq 100); do
    AFTER=$(rss)
    [ "$AFTER" -le $(($1 + SLACK_KB)) ] && return 0
    sleep 0.1
  done
  return 1
}

start_clock
wait_window TAVRIN >/dev/null || fail "no first instance"
wait_ticks 2 || fail "the face does not tick"
before=$(rss)

# While it runs: floods of half a million until a million went out and three
# seconds passed, so that at least two second boundaries fall inside.
sent=0
start=$(date +%s%N)
ticks_start=$(ticks)
while [ "$sent" -lt 1000000 ] || [ $(($(date +%s%N) - start)) -lt 3000000000 ]; do
  "$WIN16_FLOOD" TAVRIN TAVRIN 500000 >/dev/null || fail "the flood could not be sent"
  sent=$((sent + 500000))
  [ "$sent" -le 10000000 ] || break
done
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
during=$(($(ticks) - ticks_start))
note "running: $sent messages in $elapsed_ms ms, $during ticks meanwhile"
[ "$during" -ge 2 ] || fail "the face stopped ticking under the flood ($during ticks in $elapsed_ms ms)"
settle "$before" || fail "memory stays at $AFTER KB after the flood, was $before KB"
note "running: resident $before KB before, $AFTER KB after"

# Stopped: the server keeps the whole flood and hands it over at once.
kill -STOP "$CLOCK_PID"
"$WIN16_FLOOD" TAVRIN TAVRIN 1000000 >/dev/null || fail "the flood could not be sent"
kill -CONT "$CLOCK_PID"
wait_ticks 2 || fail "the face does not tick after the held-up flood"
settle "$before" || fail "memory stays at $AFTER KB after the held-up flood, was $before KB"
note "stopped: resident $before KB before, $AFTER KB after"

"$WIN16_POST" TAVRIN TAVRIN 0x0002 || fail "posting WM_DESTROY failed"
wait_gone "$CLOCK_PID" 10 || fail "WM_DESTROY after the floods did not end the clock"
[ "$RC" = 0 ] || fail "the clock ended with status $RC"
echo "PASS"
