#!/usr/bin/env bash
# The window's cost: CPU of eterofon playing with its window shown (spectrum
# and scrolling text running) and hidden, and stopped and hidden, side by
# side with `mpv --no-video` playing the same stream in the same run; and
# wakeups (context switches) per second of eterofon while hidden.
#
#   bench/window/run.sh [SECONDS]      # seconds per phase, default 20
#
# Needs the built program ($ETEROFON_BUILD_DIR or build/), the test desktop's
# environment (scripts/testdesk.sh start; source its env) and the demo
# station (station/station.sh start). The tray icon is clicked with xdotool.
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
build=${ETEROFON_BUILD_DIR:-$top/build}
seconds=${1:-20}
port=${ETEROFON_STATION_PORT:-18000}
stream=http://127.0.0.1:$port/zefirada.mp3
tick=$(getconf CLK_TCK)

die() { echo "bench/window: $*" >&2; exit 1; }
[[ -x $build/bin/eterofon ]] || die "no $build/bin/eterofon; build first"
[[ -n ${DISPLAY:-} && -n ${PULSE_SERVER:-} ]] || die "source the test desktop's env first"
curl -sf -o /dev/null "http://127.0.0.1:$port/zefirada.pls" || die "the demo station does not answer on port $port"

home=$(mktemp -d /tmp/eterofon-bench.XXXXXX)
app=0 mpv=0
cleanup() {
  if [[ $app -gt 0 ]]; then kill "$app" 2>/dev/null || true; fi
  if [[ $mpv -gt 0 ]]; then kill "$mpv" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT

# CPU time (user + system) of a process, in clock ticks.
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Context switches of all threads of a process.
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(non)?voluntary_ctxt_switches/ {n += $2} END {print n}'
}
# Context switches of the main thread alone: its timers and events.
main_switches() {
  awk '/^(non)?voluntary_ctxt_switches/ {n += $2} END {print n}' "/proc/$1/task/$1/status"
}
percent() { awk -v t="$1" -v s="$seconds" -v k="$tick" 'BEGIN {printf "%.2f", 100 * t / k / s}'; }
rate() { awk -v n="$1" -v s="$seconds" 'BEGIN {printf "%.1f", n / s}'; }

# measure NAME: one phase, eterofon and (while it plays) mpv side by side.
measure() {
  local name=$1 a0 m0=0 w0 t0 a1 m1=0 w1 t1 peer="—"
  a0=$(cpu "$app"); w0=$(switches "$app"); t0=$(main_switches "$app")
  [[ $mpv -gt 0 ]] && m0=$(cpu "$mpv")
  sleep "$seconds"
  a1=$(cpu "$app"); w1=$(switches "$app"); t1=$(main_switches "$app")
  [[ $mpv -gt 0 ]] && m1=$(cpu "$mpv") && peer="$(percent $((m1 - m0))) %"
  printf '| %s | %s %% | %s | %s | %s |\n' "$name" "$(percent $((a1 - a0)))" "$peer" \
    "$(rate $((w1 - w0)))" "$(rate $((t1 - t0)))"
}

tray_icon() {
  local id size
  for id in $(xdotool search --pid "$app" --name '^Eterofon$' 2>/dev/null); do
    size=$(xwininfo -id "$id" | awk '/Width:/ {w = $2} /Map State: IsViewable/ {v = 1} END {if (v) print w}')
    [[ -n $size && $size -le 64 ]] && { echo "$id"; return; }
  done
}
click_tray() {
  local id=$1 repeat=$2
  eval "$(xdotool getwindowgeometry --shell "$id")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click --repeat "$repeat" --delay 80 1
}

mkdir -p "$home/config"
printf '[General]\nPokazujDymki=0\nUrlStrumien=http://127.0.0.1:%s/zefirada.pls\n' "$port" >"$home/config/Eterofon.conf"
HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home TMPDIR=$home \
  "$build/bin/eterofon" >"$home/eterofon.log" 2>&1 &
app=$!
for _ in $(seq 100); do icon=$(tray_icon); [[ -n $icon ]] && break; sleep 0.1; done
[[ -n ${icon:-} ]] || die "eterofon's tray icon did not appear"

mpv --no-video --really-quiet --ao=pulse "$stream" &
mpv=$!

echo "Phases of $seconds s; CPU is per cent of one core; wakeups are eterofon's context switches per second."
echo
echo '| eterofon | eterofon CPU | mpv --no-video CPU | eterofon wakeups/s, all threads | main thread |'
echo '|---|---|---|---|---|'
click_tray "$icon" 1          # single click: show the window, stopped
sleep 2
measure "stopped, window shown"
click_tray "$icon" 1          # hide
sleep 1
click_tray "$icon" 2          # double click: start playback
sleep 8                       # connect and buffer
click_tray "$icon" 1          # single click: show the window
sleep 2
measure "playing, window shown"
click_tray "$icon" 1          # hide
sleep 2
measure "playing, window hidden"
click_tray "$icon" 2          # stop
sleep 2
kill "$mpv"; wait "$mpv" 2>/dev/null || true
mpv=0
measure "stopped, window hidden"
