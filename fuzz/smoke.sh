#!/usr/bin/env bash
# Builds the libFuzzer targets with the `fuzz` preset (clang) and gives each a
# short run from a few seed files. Exits non-zero when a build fails or a
# fuzzer finds a crash or a broken invariant.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/fuzz"
runs="${FUZZ_RUNS:-5000}"

cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_profile fuzz_help -j2

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Seeds: a clock's settings file as the program writes it, with CRLF lines,
# and one with the odd corners of the format.
mkdir -p "$work/profile"
printf '[TAVRIN]\nX=4\nY=4\nDATE=ALPHA\nCLOCK=YES\nCLONES=1\n\n[TAVRIN1]\nBACKGROUND=255 255 255\n' \
  >"$work/profile/clock"
printf '[TAVRIN]\r\nTIME=24\r\nDRIVE=C\r\n' >"$work/profile/crlf"
printf 'orphan=1\n; comment\n[ A ]\n k = "quoted" \nk=dup\nno equals\n[a]\nK=\n[B]\r' \
  >"$work/profile/corners"

"$build/fuzz/fuzz_profile" -runs="$runs" -max_len=4096 -artifact_prefix="$build/" \
  "$work/profile"

# Seeds: the help file the clock ships, and a small one with every kind of block.
mkdir -p "$work/help"
cp "$root/res/TAVRIN.HLP" "$work/help/shipped"
printf '# A\n<!-- keywords: a; b\ncontext: 3 -->\n\n- [x](#b) *e* **s** `c`\n  1. n\n\n> q\n\n    code\n\n---\n# B\n[y](<#A>)\n' \
  >"$work/help/blocks"
"$build/fuzz/fuzz_help" -runs="$runs" -max_len=8192 -artifact_prefix="$build/" "$work/help"
