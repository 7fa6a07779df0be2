#!/usr/bin/env bash
# Builds the libFuzzer targets with the `fuzz` preset (clang) and gives each a
# short run that is the same every time: a fixed seed and a fixed number of
# runs, from its seed corpus in fuzz/corpus. Exits non-zero when the build
# fails or a fuzzer finds a crash or a broken invariant, and then says how
# to replay it. For a long run from a random seed: fuzz/explore.sh.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

runs="${FUZZ_RUNS:-5000}"
seed=1

fuzz_build
for target in "${targets[@]}"; do
  findings="$build/findings/smoke-$target"
  rm -rf "$findings"
  mkdir -p "$findings"
  work="$(mktemp -d)"  # what the run adds to the corpus; dropped afterwards
  # Without comparison-guided mutations (they pick up stack addresses, which
  # change from run to run) and without re-reading the corpus (on a timer),
  # the same seed makes the same inputs every time.
  if ! "$(fuzzer_of "$target")" -seed="$seed" -runs="$runs" -max_len=8192 -use_cmp=0 \
    -use_memmem=0 -reload=0 -artifact_prefix="$findings/" "$work" "$(corpus_of "$target")"; then
    rm -rf "$work"
    report_findings "$target" "$findings"
    exit 1
  fi
  rm -rf "$work"
done
