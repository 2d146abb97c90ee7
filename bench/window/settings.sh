#!/usr/bin/env bash
# The settings window's cost: CPU of eterofon with its main window shown and
# idle, then with the settings window open on the "Skóra" page and its hue
# slider moved ten times a second (the live preview restyling the program),
# then open and still; one run, side by side.
#
#   bench/window/settings.sh [SECONDS]      # seconds per phase, default 20
#
# Needs the built program ($ETEROFON_BUILD_DIR or build/) and the test
# desktop's environment (scripts/testdesk.sh start; source its env).
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
build=${ETEROFON_BUILD_DIR:-$top/build}
seconds=${1:-20}
tick=$(getconf CLK_TCK)

die() { echo "bench/window/settings: $*" >&2; exit 1; }
[[ -x $build/bin/eterofon ]] || die "no $build/bin/eterofon; build first"
[[ -n ${DISPLAY:-} ]] || die "source the test desktop's env first"

home=$(mktemp -d /tmp/eterofon-bench.XXXXXX)
app=0 mover=0
cleanup() {
  if [[ $mover -gt 0 ]]; then kill "$mover" 2>/dev/null || true; fi
  if [[ $app -gt 0 ]]; then kill "$app" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT

cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
percent() { awk -v t="$1" -v s="$seconds" -v k="$tick" 'BEGIN {printf "%.2f", 100 * t / k / s}'; }
measure() {
  local a0 a1
  a0=$(cpu "$app")
  sleep "$seconds"
  a1=$(cpu "$app")
  printf '| %s | %s %% |\n' "$1" "$(percent $((a1 - a0)))"
}
tray_icon() {
  local id size
  for id in $(xdotool search --pid "$app" --name '^Eterofon$' 2>/dev/null); do
    size=$(xwininfo -id "$id" | awk '/Width:/ {w = $2} /Map State: IsViewable/ {v = 1} END {if (v) print w}')
    [[ -n $size && $size -le 64 ]] && { echo "$id"; return; }
  done
}
click_tray() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click "$2"
}
settings_window() { xdotool search --onlyvisible --pid "$app" --name 'Ustawienia$' 2>/dev/null | head -1; }

mkdir -p "$home/config"
printf '[General]\nPokazujDymki=0\nSprawdzajAktualizacje=0\nSkora=Ocean.qss\nUstawieniaZakladka=4\n' \
  >"$home/config/Eterofon.conf"
HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home XDG_CACHE_HOME=$home/cache TMPDIR=$home \
  ETEROFON_AUDIO_SINK=null "$build/bin/eterofon" >"$home/eterofon.log" 2>&1 &
app=$!
for _ in $(seq 100); do icon=$(tray_icon || true); [[ -n $icon ]] && break; sleep 0.1; done
[[ -n ${icon:-} ]] || die "no tray icon"
click_tray "$icon" 1
sleep 2

echo "Phases of $seconds s; CPU is per cent of one core."
echo
echo '| eterofon | whole program |'
echo '|---|---|'
measure "main window shown, idle"
click_tray "$icon" 3
sleep 1
xdotool key u
for _ in $(seq 50); do [[ -n $(settings_window) ]] && break; sleep 0.1; done
win=$(settings_window)
[[ -n $win ]] || die "the settings window did not open"
xdotool windowactivate --sync "$win" key alt+o
( while :; do xdotool key End; sleep 0.1; xdotool key Home; sleep 0.1; done ) &
mover=$!
measure "settings open, hue slider moving"
kill "$mover"; wait "$mover" 2>/dev/null || true; mover=0
sleep 1
measure "settings open, still"
