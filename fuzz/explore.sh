#!/usr/bin/env bash
# Fuzzes one target (FUZZ_TARGET: profile, the settings-file functions, by
# default; or help, the help-file reader) from a random seed for as long as asked:
#   fuzz/explore.sh [SECONDS [SEED]]      (default 600 s and a random seed)
# Starts from the seed corpus in fuzz/corpus and keeps what it learns in
# build/fuzz/explore-<target> for the next run. Prints the seed, the number of
# executions, and for a finding how to replay it; a fixed finding belongs in
# fuzz/corpus/<target>, so that every later run, the test command's too, tries it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

seconds="${1:-600}"
seed="${2:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}"
[ "$seed" = 0 ] && seed=1  # libFuzzer takes 0 as "pick one"

target="${FUZZ_TARGET:-profile}"

fuzz_build
findings="$build/findings/$target-seed-$seed"
mkdir -p "$findings" "$build/explore-$target"
echo "fuzz_$target: seed $seed for $seconds s (the same start: FUZZ_TARGET=$target fuzz/explore.sh $seconds $seed)"

if ! "$(fuzzer_of "$target")" -seed="$seed" -max_total_time="$seconds" -max_len=8192 \
  -print_final_stats=1 -artifact_prefix="$findings/" "$build/explore-$target" \
  "$(corpus_of "$target")"; then
  report_findings "$target" "$findings"
  exit 1
fi
echo "fuzz_$target: seed $seed, $seconds s, nothing found"
