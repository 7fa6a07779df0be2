#!/usr/bin/env bash
# test.sh - installs what is missing, builds the clock and runs every test:
# the unit and end-to-end tests of the normal build, the unit tests again
# under AddressSanitizer and UBSan, and a short fuzzing smoke run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test

JOBS="${JOBS:-$(nproc)}"
[ "$JOBS" -gt 4 ] && JOBS=4

cmake --preset default >/dev/null
cmake --build --preset default -j "$JOBS"
ctest --preset default -j "$JOBS"

cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$JOBS"
ctest --preset sanitize -j "$JOBS"

fuzz/smoke.sh
