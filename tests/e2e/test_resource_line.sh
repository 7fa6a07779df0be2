#!/usr/bin/env bash
# With MEMORY and DISK on, the face is two lines high and its second line
# changes on the fourth-second rhythm, taking memory and disk by turns.
. "$(dirname "$0")/lib.sh"

font_measures
printf '[TAVRIN]\nMEMORY=YES\nDISK=YES\n' > "$WINDIR/TAVRIN.INI"
start_clock
win=$(wait_window TAVRIN) || fail "no TAVRIN window"
geometry "$win"
[ "$W" -ge $((15 * CW)) ] && [ "$H" = $((2 * LH + 5)) ] || fail "face ${W}x$H is not two lines of 15 widths or more"
note "two-line face ${W}x$H"

# Sample the second line (below the divider, right of the mode text) for 10 s.
top=$((H / 2)); left=$((2 * CW))
prev=""; changes=()
end=$(( $(date +%s) + 10 ))
while [ "$(date +%s)" -lt "$end" ]; do
  snapshot "$win" "$WORK/s.png"
  sum=$(convert "$WORK/s.png" -crop "$((W - left - 1))x$((H - top - 1))+$left+$top" rgb:- | md5sum)
  t=$(date +%s.%N)
  if [ -n "$prev" ] && [ "$sum" != "$prev" ]; then changes+=("$t"); fi
  prev="$sum"
  sleep 0.15
done
note "second line changed at: ${changes[*]:-never}"
[ "${#changes[@]}" -ge 2 ] || fail "the second line changed ${#changes[@]} times in 10 s, want 2 or 3"
[ "${#changes[@]}" -le 3 ] || fail "the second line changed ${#changes[@]} times in 10 s: more often than every fourth second"
for ((i = 1; i < ${#changes[@]}; i++)); do
  gap=$(awk -v a="${changes[i-1]}" -v b="${changes[i]}" 'BEGIN { printf "%.1f", b - a }')
  awk -v g="$gap" 'BEGIN { exit !(g > 3.3 && g < 4.7) }' || fail "changes $gap s apart, want 4"
done

# The resource line alone is one line high, 9 widths (or what the memory
# text needs) with memory.
kill "$CLOCK_PID"; wait_gone "$CLOCK_PID" || fail "clock did not end"
printf '[TAVRIN]\nMEMORY=YES\nDISK=YES\nCLOCK=NO\nDATE=NO\n' > "$WINDIR/TAVRIN.INI"
start_clock
win=$(wait_window TAVRIN) || fail "no window for the resource line alone"
geometry "$win"
[ "$W" -ge $((9 * CW)) ] && [ "$H" = $((LH + 3)) ] || fail "resource line alone: ${W}x$H"
echo "PASS"
