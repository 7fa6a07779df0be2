#!/usr/bin/env bash
# When the display goes away, the clock ends cleanly.
. "$(dirname "$0")/lib.sh"

start_clock
wait_window TAVRIN >/dev/null || fail "no TAVRIN window"
sleep 1
stop_xvfb
wait_gone "$CLOCK_PID" 10 || fail "the clock kept running without its display"
[ "$RC" = 0 ] || fail "the clock ended with status $RC"
grep -qiE 'sanitizer|segmentation|abort' "$WORK/clock.log" && fail "crash output: $(cat "$WORK/clock.log")"
echo "PASS"
