#!/usr/bin/env bash
# face_pass.sh BENCH_FACE - time and instructions of one painter pass by kind
# (moving: the plain tick on a day whose centred line moves a pixel each second;
# turns: the average pass of a face with both readings, one in four a reading),
# as TSV: kind, median ns per pass, instructions per pass (callgrind, only the
# painter's loop counted).
set -eu
B=$1
echo "kind	ns_per_pass	ir_per_pass"
for kind in plain moving memory disk turns; do
  ns=$("$B" "$kind" 2000 | cut -f3)
  f=$(mktemp)
  valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$f" "$B" "$kind" 200 >/dev/null 2>&1
  ir=$(awk '/^(summary|totals):/ { print $2; exit }' "$f")
  rm -f "$f"
  echo "$kind	$ns	$((ir / 200))"
done
