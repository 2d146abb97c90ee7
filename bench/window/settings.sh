#!/usr/bin/env bash
# The settings window's cost: CPU of eterofon with its main window shown,
# first stopped and idle, then playing (spectrum and scrolling text running:
# the figure the preview must not exceed), then stopped again with the
# settings window open on the "Skóra" page while its hue slider is moved 50
# steps a second as a drag moves it (the live preview recolouring the
# program), then open and still. Each round starts the program afresh and
# goes through the four phases; with OTHER_BUILD, that build's program runs
# the same round right after, so both see the same load.
#
#   bench/window/settings.sh [SECONDS] [ROUNDS] [OTHER_BUILD]
#                            # per phase, default 20 s; 1 round; no other build
#
# CPU is the process's own time (user + system, from /proc/<pid>/stat), so
# other programs on a busy machine change the figures little. With more
# than one round each row ends with the rounds' median.
#
# Needs the built program ($ETEROFON_BUILD_DIR or build/), the test
# desktop's environment (scripts/testdesk.sh start; source its env) and the
# demo station (station/station.sh start) on $ETEROFON_STATION_PORT.
set -euo pipefail

seconds=${1:-20}
rounds=${2:-1}
other=${3:-}
mover=0
bench_cleanup() {
  if [[ $mover -gt 0 ]]; then kill "$mover" 2>/dev/null || true; fi
}
# shellcheck source=bench/window/lib.sh
source "$(dirname "$0")/lib.sh"
[[ -z $other || -x $other/bin/eterofon ]] || die "no $other/bin/eterofon"
this=$build

# measure: the program's CPU over one phase, in per cent of one core.
measure() {
  local a0 a1
  a0=$(cpu "$app")
  sleep "$seconds"
  a1=$(cpu "$app")
  percent $((a1 - a0))
}
# click_tray ID BUTTON [REPEAT]
click_tray() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click --repeat "${3:-1}" --delay 80 "$2"
}
settings_window() { xdotool search --onlyvisible --pid "$app" --name 'Ustawienia$' 2>/dev/null | head -1; }

# one_round BUILD: the four phases of a fresh program from BUILD; prints
# their figures on one line.
one_round() {
  local dir=$home/round$RANDOM idle playing dragged still win
  build=$1
  # Runs in a subshell of its own: ends its program however it ends.
  trap 'bench_cleanup; if [[ $app -gt 0 ]]; then stop_app; fi' EXIT
  mkdir -p "$dir/config"
  printf '[General]\nPokazujDymki=0\nSprawdzajAktualizacje=0\nSkora=Ocean.qss\nUstawieniaZakladka=4\nUrlStrumien=http://127.0.0.1:%s/zefirada.pls\n' \
    "$port" >"$dir/config/Eterofon.conf"
  start_app "$dir"
  wait_tray_icon
  click_tray "$icon" 1
  sleep 2
  idle=$(measure)
  click_tray "$icon" 1 2 # double click: play
  sleep 8                # connect and buffer
  playing=$(measure)
  click_tray "$icon" 1 2 # stop
  sleep 2
  click_tray "$icon" 3
  sleep 1
  xdotool key u
  for _ in $(seq 50); do [[ -n $(settings_window) ]] && break; sleep 0.1; done
  win=$(settings_window)
  [[ -n $win ]] || die "the settings window did not open"
  xdotool windowactivate --sync "$win" key alt+o
  # 50 steps a second, to and fro, as a drag moves the slider; short runs
  # of keys, so the last one ends soon after the loop is stopped.
  (while :; do
    xdotool key --repeat 25 --delay 20 Right
    xdotool key --repeat 25 --delay 20 Left
  done) &
  mover=$!
  dragged=$(measure)
  kill "$mover"
  wait "$mover" 2>/dev/null || true
  mover=0
  sleep 1
  still=$(measure)
  stop_app
  echo "$idle $playing $dragged $still"
}

declare -a results=() others=()
for _ in $(seq "$rounds"); do
  results+=("$(one_round "$this")")
  [[ -n $other ]] && others+=("$(one_round "$other")")
done

# row NAME FIELD LABEL LINES...: one phase's figures, and their median.
row() {
  local name=$1 field=$2 label=$3 values=()
  shift 3
  mapfile -t values < <(printf '%s\n' "$@" | awk -v f="$field" '{print $f}')
  printf '| %s%s |' "$name" "$label"
  printf ' %s %% |' "${values[@]}"
  [[ $rounds -gt 1 ]] && printf ' %s %% |' "$(printf '%s\n' "${values[@]}" | median)"
  echo
}
echo "Phases of $seconds s, $rounds round(s); CPU time of the process, per cent of one core."
echo
header='| eterofon |'
rule='|---|'
for r in $(seq "$rounds"); do header+=" round $r |" rule+='---|'; done
[[ $rounds -gt 1 ]] && header+=' median |' && rule+='---|'
echo "$header"
echo "$rule"
phases=("main window shown, idle" "main window shown, playing"
  "stopped, settings open, hue slider dragged" "stopped, settings open, still")
for i in 0 1 2 3; do
  if [[ -n $other ]]; then
    row "${phases[$i]}" $((i + 1)) " (this build)" "${results[@]}"
    row "${phases[$i]}" $((i + 1)) " ($other)" "${others[@]}"
  else
    row "${phases[$i]}" $((i + 1)) "" "${results[@]}"
  fi
done
