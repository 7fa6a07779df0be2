#!/usr/bin/env bash
# Started without a display, the clock ends at once with status 1 and one
# line on standard error that names the display it could not open.
set -euo pipefail
: "${TAVRIN_BINARY:?set TAVRIN_BINARY to the built program}"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export WINDIR="$WORK/windows"

fail() { echo "FAIL: $*" >&2; exit 1; }

# A display number no X server on this machine uses.
free_display() {
  local n
  for n in $(seq 700 999); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { echo ":$n"; return 0; }
  done
  return 1
}

# expect_one_line DESCRIPTION WANTED-TEXT [env assignments...]
expect_one_line() {
  local what="$1" wanted="$2" rc=0
  shift 2
  env "$@" "$TAVRIN_BINARY" >"$WORK/out" 2>"$WORK/err" || rc=$?
  [ "$rc" = 1 ] || fail "$what: status $rc, not 1"
  [ ! -s "$WORK/out" ] || fail "$what: wrote to standard output: $(cat "$WORK/out")"
  [ "$(wc -l <"$WORK/err")" = 1 ] ||
    fail "$what: not one line on standard error: $(cat "$WORK/err")"
  grep -qF -- "$wanted" "$WORK/err" || fail "$what: \"$wanted\" missing from: $(cat "$WORK/err")"
  if grep -qi "font" "$WORK/err"; then fail "$what: speaks of fonts: $(cat "$WORK/err")"; fi
  echo "ok: $what: $(cat "$WORK/err")"
}

display=$(free_display) || fail "no free display number"
expect_one_line "DISPLAY not set" "DISPLAY is not set" -u DISPLAY
expect_one_line "no server at $display" "\"$display\"" DISPLAY="$display"
echo "PASS"
