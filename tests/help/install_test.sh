#!/usr/bin/env bash
# cmake --install into a temporary prefix puts exactly the program, its help
# file, desktop entry, icons, AppStream metadata and manual page there, and
# they pass their checkers (where the checkers are installed).
set -euo pipefail
: "${TAVRIN_BUILD_DIR:?set TAVRIN_BUILD_DIR to the build folder}"
fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "# $*"; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
PREFIX="$WORK/prefix"
ID=org.tavrin.Clock

cmake --install "$TAVRIN_BUILD_DIR" --prefix "$PREFIX" --strip >"$WORK/install.log" 2>&1 ||
  fail "cmake --install: $(cat "$WORK/install.log")"

want="bin/tavrin
share/applications/$ID.desktop
share/icons/hicolor/128x128/apps/$ID.png
share/icons/hicolor/256x256/apps/$ID.png
share/icons/hicolor/32x32/apps/$ID.png
share/icons/hicolor/64x64/apps/$ID.png
share/man/man1/tavrin.1.gz
share/metainfo/$ID.metainfo.xml
share/tavrin/TAVRIN.HLP"
got=$(cd "$PREFIX" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$got" = "$want" ] || fail "installed files differ:
$(diff <(echo "$want") <(echo "$got"))"
[ -x "$PREFIX/bin/tavrin" ] || fail "the program is not executable"

# The desktop entry names the program, its icon and its menu.
desktop="$PREFIX/share/applications/$ID.desktop"
for line in "Name=Tavrin Clock" "Exec=tavrin" "Icon=$ID" "Categories=Utility;Clock;" "Type=Application"; do
  grep -qxF "$line" "$desktop" || fail "the desktop entry has no line $line"
done
grep -q '^Comment=..' "$desktop" || fail "the desktop entry has no comment"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
  note "desktop entry valid"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$PREFIX/share/metainfo/$ID.metainfo.xml" || fail "appstreamcli validate"
  note "metainfo valid"
fi

# The installed program finds its data folder and answers without a display.
env -u DISPLAY "$PREFIX/bin/tavrin" --help | grep -qxF "    $PREFIX/share/tavrin" ||
  fail "the installed program does not look for help in $PREFIX/share/tavrin"

# The manual page renders without warnings and says what the program is.
page=$(MANWIDTH=80 man --warnings -l "$PREFIX/share/man/man1/tavrin.1.gz" 2>"$WORK/man.err") ||
  fail "man: $(cat "$WORK/man.err")"
[ ! -s "$WORK/man.err" ] || fail "man page warnings: $(cat "$WORK/man.err")"
for word in NAME SYNOPSIS --help --version TAVRIN.INI TAVRIN.HLP WINDIR WIN16_MODE CLOSE; do
  grep -qF -- "$word" <<<"$page" || fail "the manual page does not mention $word"
done

# Icons: the 32x32 picture in at most 16 colours, and each larger size that
# picture with every pixel repeated, not blurred.
if command -v identify >/dev/null && command -v compare >/dev/null; then
  base="$PREFIX/share/icons/hicolor/32x32/apps/$ID.png"
  colours=$(identify -format '%k' "$base")
  [ "$colours" -le 16 ] || fail "the icon has $colours colours"
  for size in 32 64 128 256; do
    png="$PREFIX/share/icons/hicolor/${size}x${size}/apps/$ID.png"
    [ "$(identify -format '%wx%h' "$png")" = "${size}x${size}" ] || fail "$png is not ${size}x${size}"
    convert "$base" -filter point -resize "${size}x${size}" "$WORK/scaled.png"
    diff=$(compare -metric AE "$png" "$WORK/scaled.png" null: 2>&1 || true)
    [ "${diff%% *}" = 0 ] || fail "the ${size}x${size} icon is not the picture scaled without blur ($diff pixels differ)"
  done
  note "icons sharp, $colours colours"
fi
echo PASS
