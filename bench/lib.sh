# lib.sh - sourced by the bench scripts that drive a clock on an X display:
# clocks, the processes' CPU time, waiting for windows, the Setup dialog.
ME=$(basename "$0")
ms_now() { echo $(( ${EPOCHREALTIME/./} / 1000 )); }
sched_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f", s }'; }
switches() {  # "voluntary involuntary"
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^voluntary_ctxt/ { v += $2 } /^nonvoluntary_ctxt/ { n += $2 } END { print v + 0, n + 0 }'
}
median() { echo "$@" | tr ' ' '\n' | grep -v '^NA$' | grep . | sort -g | awk '{ v[NR] = $1 } END { print NR ? v[int((NR + 1) / 2)] : "NA" }'; }
# cpu_sample PID SERVER SECONDS [OTHER]: from half a second past a wall-clock second,
# SECONDS long, "CPU_MS_MIN X_MS_MIN WAKE_PER_S CS_PER_S" of the process and the server,
# and with OTHER, a further process's CPU_MS_MIN over the same window.
cpu_sample() {
  local s0 x0 v0 n0 w0 s1 x1 v1 n1 w1 o0=0 o1=0
  sleep_to_half
  s0=$(sched_ns "$1"); x0=$(sched_ns "$2"); [ -z "${4:-}" ] || o0=$(sched_ns "$4")
  read -r v0 n0 < <(switches "$1"); w0=$(ms_now)
  sleep_to_half "$(($3 - 1))"
  s1=$(sched_ns "$1"); x1=$(sched_ns "$2"); [ -z "${4:-}" ] || o1=$(sched_ns "$4")
  read -r v1 n1 < <(switches "$1"); w1=$(ms_now)
  awk -v el=$((w1 - w0)) -v s=$((s1 - s0)) -v x=$((x1 - x0)) -v v=$((v1 - v0)) -v n=$((n1 - n0)) \
    -v o=$((o1 - o0)) -v other="${4:-}" 'BEGIN {
    m = el / 60000; printf "%.2f %.2f %.2f %.2f", s / 1e6 / m, x / 1e6 / m, v / (el / 1000), (v + n) / (el / 1000)
    if (other != "") printf " %.2f", o / 1e6 / m
    printf "\n" }'
}
toplevels() { xdotool search --maxdepth 1 --onlyvisible --name '' 2>/dev/null | sort; }
xserver() { local d=${DISPLAY#:}; d=${d%%.*}; tr -dc 0-9 <"/tmp/.X$d-lock" 2>/dev/null; }

# new_window PID BEFORE DEADLINE_MS: the first new viewable window bigger than 2x2.
new_window() {
  local w
  while [ "$(ms_now)" -lt "$3" ]; do
    kill -0 "$1" 2>/dev/null || return 1
    for w in $(comm -13 <(echo "$2") <(toplevels)); do
      eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null | grep -E '^(WIDTH|HEIGHT)=')"
      [ "${WIDTH:-0}" -gt 2 ] && [ "${HEIGHT:-0}" -gt 2 ] && { echo "$w"; return 0; }
    done
  done
  return 1
}
# sleep_to_half [SECONDS]: sleeps until half a second past a wall-clock
# second, at least SECONDS (default 0) from now.
sleep_to_half() {
  awk -v now="$EPOCHREALTIME" -v at="${1:-0}" 'BEGIN {
    t = now + at; w = int(t) + 0.5; if (w < t) w += 1; printf "%.6f\n", w - now }' | xargs sleep
}
# sleep_since T0 SECONDS: sleeps until SECONDS after the time T0 ($EPOCHREALTIME then), if not past.
sleep_since() {
  sleep "$(awk -v now="$EPOCHREALTIME" -v t0="$1" -v s="$2" 'BEGIN { t = t0 + s - now; print (t > 0 ? t : 0) }')"
}
# watched_start WATCH LOG COMMAND...: launches COMMAND (its output to LOG) once
# bench_xwatch ($XWATCH) listens for its window, the watcher's lines in the
# file WATCH; sets PID and T0 (the launch), MAP_MS and FACE_MS (launch to its
# first viewable window and to that window's first painted face, empty when
# not seen within 20 s) and WIN (that window).
watched_start() {
  local watch=$1 log=$2; shift 2
  "$XWATCH" windows 1 20 >"$watch" &
  XW=$!
  for _ in $(seq 200); do grep -q '^ready' "$watch" && break; sleep 0.01; done
  T0=$EPOCHREALTIME
  "$@" >>"$log" 2>&1 &
  PID=$!
  wait "$XW"; XW=""
  MAP_MS=$(awk -v t0="$T0" '$1 == "map" { printf "%.1f", ($2 - t0) * 1000; exit }' "$watch")
  FACE_MS=$(awk -v t0="$T0" '$1 == "face" { printf "%.1f", ($2 - t0) * 1000; exit }' "$watch")
  WIN=$(awk '$1 == "map" { print $3; exit }' "$watch")
}
# The clock's Setup dialog: opened by a right-button release on its face,
# closed with Escape. wait_setup SECONDS [gone] waits for it to be on screen,
# or gone.
SETUP_TITLE="Tavrin Clock Setup"
wait_setup() {
  local end=$(( $(ms_now) + $1 * 1000 )) w
  while [ "$(ms_now)" -lt "$end" ]; do
    w=$(xdotool search --onlyvisible --name "^$SETUP_TITLE\$" 2>/dev/null)
    if [ "${2:-}" = gone ]; then [ -z "$w" ] && return 0; else [ -n "$w" ] && return 0; fi
    sleep 0.02
  done
  echo "$ME: the Setup dialog did not ${2:+go}${2:-open}" >&2
  return 1
}
open_setup() {  # WIN TIMEOUT_S
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
  wait_setup "$2"
}
# enter_state WIN TIMEOUT_S [STATE]: the dialog state (default $STATE): closed, open
# (its Setup dialog opened) or cycled:N (opened and closed with Escape N times).
enter_state() {
  local state=${3:-${STATE:-closed}}
  case "$state" in
    closed) ;;
    open) open_setup "$1" "$2" ;;
    cycled:*)
      for _ in $(seq "${state#cycled:}"); do
        open_setup "$1" "$2" || return 1
        xdotool key Escape
        wait_setup "$2" gone || return 1
      done ;;
    *) echo "$ME: unknown state $state" >&2; return 1 ;;
  esac
}

stop() {
  [ -n "${1:-}" ] || return 0
  kill "$1" 2>/dev/null; for _ in $(seq 30); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$1" 2>/dev/null; wait "$1" 2>/dev/null
}
