#!/usr/bin/env bash
# cpack -G DEB makes a Debian package with the installed files under /usr,
# Debian's copyright and changelog, the libraries it needs as dependencies,
# and (where lintian is installed) no errors or warnings from lintian.
set -euo pipefail
: "${TAVRIN_BUILD_DIR:?set TAVRIN_BUILD_DIR to the build folder}"
fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "# $*"; }
command -v dpkg-deb >/dev/null || { echo "SKIP: no dpkg-deb"; exit 0; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
ID=org.tavrin.Clock

(cd "$WORK" && cpack -G DEB --config "$TAVRIN_BUILD_DIR/CPackConfig.cmake" -B "$WORK" >"$WORK/cpack.log" 2>&1) ||
  fail "cpack: $(cat "$WORK/cpack.log")"
deb=$(ls "$WORK"/tavrin_*.deb)

want="./usr/bin/tavrin
./usr/share/applications/$ID.desktop
./usr/share/doc/tavrin/changelog.gz
./usr/share/doc/tavrin/copyright
./usr/share/icons/hicolor/128x128/apps/$ID.png
./usr/share/icons/hicolor/256x256/apps/$ID.png
./usr/share/icons/hicolor/32x32/apps/$ID.png
./usr/share/icons/hicolor/64x64/apps/$ID.png
./usr/share/man/man1/tavrin.1.gz
./usr/share/metainfo/$ID.metainfo.xml
./usr/share/tavrin/TAVRIN.HLP"
got=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | LC_ALL=C sort)
[ "$got" = "$want" ] || fail "the package holds other files:
$(diff <(echo "$want") <(echo "$got"))"
dpkg-deb --contents "$deb" | awk '{print $2}' | grep -qvx 'root/root' && fail "files not owned by root"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = tavrin ] || fail "Package: $(field Package)"
for lib in libcmark0.30.2 libx11-6 libfreetype6 libfontconfig1 libc6; do
  grep -q "$lib" <<<"$(field Depends)" || fail "Depends lacks $lib: $(field Depends)"
done
# The packaged (stripped) program runs.
dpkg-deb -x "$deb" "$WORK/root"
version=$(env -u DISPLAY "$WORK/root/usr/bin/tavrin" --version) || fail "the packaged program does not run"
[ "$version" = "tavrin (Tavrin Clock) $(field Version)" ] || fail "the packaged program says $version"

if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$deb" >"$WORK/lintian.log" 2>&1 || true
  grep -E '^[EW]: ' "$WORK/lintian.log" && fail "lintian has errors or warnings"
  note "lintian: no errors or warnings"
fi
echo PASS
