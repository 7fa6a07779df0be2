#!/usr/bin/env bash
# With a display but no font to draw with, the clock ends at once with
# status 1 and one line on standard error about the font, not the display.
. "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/fc-cache"
cat >"$WORK/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><cachedir>$WORK/fc-cache</cachedir></fontconfig>
CONF

rc=0
FONTCONFIG_FILE="$WORK/fonts.conf" timeout 20 "$TAVRIN_BINARY" >"$WORK/out" 2>"$WORK/err" || rc=$?
[ "$rc" = 1 ] || fail "status $rc, not 1 ($(cat "$WORK/err"))"
[ "$(wc -l <"$WORK/err")" = 1 ] || fail "not one line on standard error: $(cat "$WORK/err")"
grep -q "no usable font" "$WORK/err" || fail "the line does not name the font: $(cat "$WORK/err")"
grep -qi "display" "$WORK/err" && fail "the line blames the display: $(cat "$WORK/err")"
xdotool search --class '^TAVRIN$' >/dev/null 2>&1 && fail "a window was left behind"
note "$(cat "$WORK/err")"
echo "PASS"
