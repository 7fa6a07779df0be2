# lib.sh - shared by fuzz/smoke.sh and fuzz/explore.sh: where the fuzzers,
# their seed corpora and their findings are, the build, and how a finding is
# replayed. The targets: profile (the settings-file functions) and help (the
# help-file reader).

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/fuzz"
targets=(profile help)

# The fuzzer of target $1, and its corpus: seeds, and every input that ever
# broke an invariant, tried on every run.
fuzzer_of() { echo "$build/fuzz/fuzz_$1"; }
corpus_of() { echo "$root/fuzz/corpus/$1"; }

fuzz_build() {
  (cd "$root" && cmake --preset fuzz >/dev/null &&
    cmake --build --preset fuzz --target fuzz_profile fuzz_help -j2)
}

# Prints how to replay and keep each input that target $1's fuzzer saved in
# folder $2.
report_findings() {
  local found=0 f
  for f in "$2"/crash-* "$2"/leak-* "$2"/timeout-* "$2"/oom-*; do
    [ -e "$f" ] || continue
    found=1
    echo "found:   $f"
    echo "replay:  $(fuzzer_of "$1") $f"
    echo "keep it: cp $f $(corpus_of "$1")/<what-it-shows>   (once it is fixed)"
  done
  [ "$found" = 1 ] || echo "no input saved; see the fuzzer's output above"
}
