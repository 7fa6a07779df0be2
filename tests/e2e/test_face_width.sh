#!/usr/bin/env bash
# The face is wide enough for its texts: in the layouts whose texts once ran
# under the border, in the system's bold sans, a narrow monospaced font and
# the sans at 144 dpi, no text pixel lies next to the border, and the face
# is never narrower than its character widths.
. "$(dirname "$0")/lib.sh"

# A fontconfig file that puts FAMILY first for the sans-serif the clock asks for.
font_config() {
  cat <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <match target="pattern">
    <test name="family"><string>sans-serif</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>$1</string></edit>
  </match>
</fontconfig>
EOF
}

# ink_columns FILE: the first and last column holding a text pixel (red ink,
# or a blend of it with the white background), or nothing without one.
ink_columns() {
  convert "$1" -depth 8 txt:- | awk -F'[,:() ]+' '
    NR > 1 && $3 > $4 { if (first == "" || $1 < first) first = $1; if ($1 > last) last = $1 }
    END { if (first != "") print first, last }'
}

# check LAYOUT MINWIDTHS: starts the clock with these options, and checks the
# face on the first picture that shows every line.
check() {
  local options="$1" widths="$2" win cols first last
  printf '[TAVRIN]\nFOREGROUND=255 0 0\n%b' "$options" > "$WINDIR/TAVRIN.INI"
  start_clock
  win=$(wait_window TAVRIN) || fail "no window for $options"
  geometry "$win"
  # The first pass draws both lines; wait for it rather than for a time.
  for i in $(seq 100); do
    snapshot "$win" "$WORK/face.png"
    cols=$(ink_columns "$WORK/face.png")
    [ -n "$cols" ] && break
    sleep 0.05
  done
  read -r first last <<<"$cols"
  note "$FONT, ${options//\\n/ }: ${W}x$H, text in columns ${first:-none} to ${last:-none}"
  [ -n "$cols" ] || fail "no text on the face"
  [ "$W" -ge $((widths * CW)) ] || fail "face $W wide, narrower than $widths widths of $CW"
  # Column 0 and W-1 are the border; 1 and W-2 lie next to it.
  [ "$first" -ge 2 ] && [ "$last" -le $((W - 3)) ] || fail "text reaches the border of a face $W wide"
  kill "$CLOCK_PID"; wait_gone "$CLOCK_PID" || fail "clock did not end"
}

layouts() {
  check 'CLOCK=NO\nDATE=ALPHA\n' 9
  check 'CLOCK=NO\nDATE=NO\nDISK=YES\n' 6
  check 'CLOCK=NO\nDATE=NO\nMEMORY=YES\n' 9
  check 'DATE=NO\nMEMORY=YES\n' 9
  check 'TIME=12\n' 15
  check 'TIME=12\nDATE=NUMBERIC\nDISK=YES\n' 15
}

FONT="bold sans"
font_measures
layouts

FONT="narrow monospaced"
font_config "DejaVu Sans Mono" > "$WORK/mono.conf"
export FONTCONFIG_FILE="$WORK/mono.conf"
font_measures
layouts
unset FONTCONFIG_FILE

FONT="bold sans at 144 dpi"
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	144"
font_measures
layouts
xprop -root -remove RESOURCE_MANAGER
echo "PASS"
