# lib.sh - shared by fuzz/smoke.sh and fuzz/explore.sh: where the fuzzer, its
# seed corpus and its findings are, the build, and how a finding is replayed.

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/fuzz"
fuzzer="$build/fuzz/fuzz_profile"
# Seeds, and every input that ever broke an invariant: tried on every run.
corpus="$root/fuzz/corpus/profile"

fuzz_build() {
  (cd "$root" && cmake --preset fuzz >/dev/null &&
    cmake --build --preset fuzz --target fuzz_profile -j2)
}

# Prints how to replay and keep each input the fuzzer saved in folder $1.
report_findings() {
  local found=0 f
  for f in "$1"/crash-* "$1"/leak-* "$1"/timeout-* "$1"/oom-*; do
    [ -e "$f" ] || continue
    found=1
    echo "found:   $f"
    echo "replay:  $fuzzer $f"
    echo "keep it: cp $f $corpus/<what-it-shows>   (once it is fixed)"
  done
  [ "$found" = 1 ] || echo "no input saved; see the fuzzer's output above"
}
