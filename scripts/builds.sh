#!/usr/bin/env bash
# builds.sh - the builds a packager and a second compiler would run: plain
# CMake builds (no preset, so warnings stay warnings) of each build type with
# GCC, each with its unit tests, and the default preset built by clang with
# its unit tests. The build folders are build/plain-<type> and build/clang.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test

JOBS="${JOBS:-$(nproc)}"
[ "$JOBS" -gt 4 ] && JOBS=4

for type in Release RelWithDebInfo Debug; do
  dir="build/plain-${type,,}"
  echo "== $type with g++ in $dir"
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" -DCMAKE_CXX_COMPILER=g++ >/dev/null
  cmake --build "$dir" -j "$JOBS"
  ctest --test-dir "$dir" -LE e2e -j "$JOBS" --output-on-failure
done

echo "== the default preset with clang++ in build/clang"
cmake --preset clang >/dev/null
cmake --build --preset clang -j "$JOBS"
ctest --preset clang -LE e2e -j "$JOBS"
