#!/usr/bin/env bash
# The command line: --help and --version answer and exit 0 without a
# display; anything else still starts the clock (here: fails for want of a
# display, as before).
set -euo pipefail
: "${TAVRIN_BINARY:?set TAVRIN_BINARY to the built program}"
: "${TAVRIN_VERSION:?set TAVRIN_VERSION to the version of the project}"
fail() { echo "FAIL: $*" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export WINDIR="$WORK/windows"

# No display at all: an answer that needed one would fail.
run() { env -u DISPLAY -u WAYLAND_DISPLAY "$TAVRIN_BINARY" "$@"; }

for arg in --help -h; do
  out=$(run "$arg") || fail "$arg exited $?"
  for want in "Usage: tavrin [--help | --version]" "Tavrin Clock $TAVRIN_VERSION: a small desktop clock" \
              "right-click, then CLOSE" "TAVRIN.INI" "TAVRIN.HLP" "$WINDIR" \
              "WINDIR " "WIN16_MODE" "WIN16_EMS" "WIN16_TRACE " "WIN16_TRACE_FILE" \
              "$(dirname "$TAVRIN_BINARY")" "--version"; do
    grep -qF -- "$want" <<<"$out" || fail "$arg does not say \"$want\":
$out"
  done
done

out=$(run --version) || fail "--version exited $?"
[ "$out" = "tavrin (Tavrin Clock) $TAVRIN_VERSION" ] || fail "--version says \"$out\""

# Words after the question change nothing.
run --version extra >/dev/null || fail "--version extra exited $?"

# Writing the answer where it cannot go is an error, not a silent success.
if [ -w /dev/full ]; then
  if run --help >/dev/full 2>"$WORK/err"; then fail "--help into a full disk exited 0"; fi
  grep -q "cannot write" "$WORK/err" || fail "no message for the failed write: $(cat "$WORK/err")"
fi

# Any other argument starts the clock as before, which needs a display.
for args in "--bogus" "1 10 20" ""; do
  set +e
  # shellcheck disable=SC2086
  run $args >"$WORK/out" 2>&1
  rc=$?
  set -e
  [ "$rc" = 1 ] || fail "\"$args\" exited $rc, want 1 (no display)"
  grep -q "cannot open the display" "$WORK/out" || fail "\"$args\": $(cat "$WORK/out")"
done
echo PASS
