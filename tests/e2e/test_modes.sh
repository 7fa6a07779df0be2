#!/usr/bin/env bash
# The machine the layer is told to pretend to be shows on the face: each mode
# text, and in real mode the free expanded memory or its driver's error.
. "$(dirname "$0")/lib.sh"

printf '[TAVRIN]\nMEMORY=YES\nCLOCK=NO\nDATE=NO\n' > "$WINDIR/TAVRIN.INI"
export WIN16_TRACE=gdi

# face MODE EMS: runs the clock until its first resource pass is traced.
face() {
  local log="$WORK/trace-$1-$2.log"
  WIN16_MODE=$1 WIN16_EMS=$2 WIN16_TRACE_FILE=$log start_clock
  wait_window TAVRIN >/dev/null || fail "no window in mode $1"
  for _ in $(seq 100); do
    grep -q 'TextOut.*x=[1-9]' "$log" 2>/dev/null && break
    sleep 0.05
  done
  kill "$CLOCK_PID"; wait_gone "$CLOCK_PID" || fail "clock did not end"
  FIRST=$(grep -m1 'TextOut.*x=0 ' "$log")
  FIGURE=$(grep -m1 'TextOut.*x=[1-9]' "$log")
  note "$1 $2: $FIRST | $FIGURE"
}

face standard ""
grep -q '" s "' <<<"$FIRST" || fail "standard mode text: $FIRST"
grep -qE '"[0-9]+k/[0-9]+k {13}"' <<<"$FIGURE" || fail "standard memory text: $FIGURE"
face enhanced ""
grep -q '" e "' <<<"$FIRST" || fail "enhanced mode text: $FIRST"
face real ""
grep -q '" r "' <<<"$FIRST" || fail "real mode text: $FIRST"
grep -qE '"[0-9]+k {18}"' <<<"$FIGURE" || fail "real mode without a driver: $FIGURE"
face real 128
grep -qE '"[0-9]+k/2048k {6}"' <<<"$FIGURE" || fail "real mode with 128 free pages: $FIGURE"
face real error
grep -qE '"[0-9]+k/none {6}"' <<<"$FIGURE" || fail "real mode, driver error: $FIGURE"
echo "PASS"
