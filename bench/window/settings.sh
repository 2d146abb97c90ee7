#!/usr/bin/env bash
# The settings window's cost: CPU of eterofon with its main window shown,
# first stopped and idle, then playing (spectrum and scrolling text running:
# the figure the preview must not exceed), then stopped again with the
# settings window open on the "Skóra" page while its hue slider is moved 50
# steps a second as a drag moves it (the live preview restyling the
# program), then open and still; one run, side by side.
#
#   bench/window/settings.sh [SECONDS]      # seconds per phase, default 20
#
# Needs the built program ($ETEROFON_BUILD_DIR or build/), the test
# desktop's environment (scripts/testdesk.sh start; source its env) and the
# demo station (station/station.sh start) on $ETEROFON_STATION_PORT.
set -euo pipefail

seconds=${1:-20}
mover=0
bench_cleanup() {
  if [[ $mover -gt 0 ]]; then kill "$mover" 2>/dev/null || true; fi
}
# shellcheck source=bench/window/lib.sh
source "$(dirname "$0")/lib.sh"

measure() {
  local a0 a1
  a0=$(cpu "$app")
  sleep "$seconds"
  a1=$(cpu "$app")
  printf '| %s | %s %% |\n' "$1" "$(percent $((a1 - a0)))"
}
# click_tray ID BUTTON [REPEAT]
click_tray() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click --repeat "${3:-1}" --delay 80 "$2"
}
settings_window() { xdotool search --onlyvisible --pid "$app" --name 'Ustawienia$' 2>/dev/null | head -1; }

mkdir -p "$home/config"
printf '[General]\nPokazujDymki=0\nSprawdzajAktualizacje=0\nSkora=Ocean.qss\nUstawieniaZakladka=4\nUrlStrumien=http://127.0.0.1:%s/zefirada.pls\n' \
  "$port" >"$home/config/Eterofon.conf"
HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home XDG_CACHE_HOME=$home/cache TMPDIR=$home \
  "$build/bin/eterofon" >"$home/eterofon.log" 2>&1 &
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
click_tray "$icon" 1 2        # double click: play
sleep 8                       # connect and buffer
measure "main window shown, playing"
click_tray "$icon" 1 2        # stop
sleep 2
click_tray "$icon" 3
sleep 1
xdotool key u
for _ in $(seq 50); do [[ -n $(settings_window) ]] && break; sleep 0.1; done
win=$(settings_window)
[[ -n $win ]] || die "the settings window did not open"
xdotool windowactivate --sync "$win" key alt+o
# 50 steps a second, to and fro, as a drag moves the slider; short runs of
# keys, so the last one ends soon after the loop is stopped.
( while :; do xdotool key --repeat 25 --delay 20 Right; xdotool key --repeat 25 --delay 20 Left; done ) &
mover=$!
measure "stopped, settings open, hue slider dragged"
kill "$mover"; wait "$mover" 2>/dev/null || true; mover=0
sleep 1
measure "stopped, settings open, still"
