#!/usr/bin/env bash
# Fuzzes the settings-file functions from a random seed for as long as asked:
#   fuzz/explore.sh [SECONDS [SEED]]      (default 600 s and a random seed)
# Starts from the seed corpus in fuzz/corpus and keeps what it learns in
# build/fuzz/explore-corpus for the next run. Prints the seed, the number of
# executions, and for a finding how to replay it; a fixed finding belongs in
# fuzz/corpus/profile, so that every later run, the test command's too, tries it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

seconds="${1:-600}"
seed="${2:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}"
[ "$seed" = 0 ] && seed=1  # libFuzzer takes 0 as "pick one"

fuzz_build
findings="$build/findings/seed-$seed"
mkdir -p "$findings" "$build/explore-corpus"
echo "fuzz_profile: seed $seed for $seconds s (the same start: fuzz/explore.sh $seconds $seed)"

if ! "$fuzzer" -seed="$seed" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
  -artifact_prefix="$findings/" "$build/explore-corpus" "$corpus"; then
  report_findings "$findings"
  exit 1
fi
echo "fuzz_profile: seed $seed, $seconds s, nothing found"
