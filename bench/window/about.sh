#!/usr/bin/env bash
# The about window's cost: CPU of eterofon with the about window open and its
# animated title running, beside `mpv --no-video` playing the station in the
# same run, and again with the window closed. The effect's own share is the
# CPU of the window's "drawing" thread, which computes and draws the frames,
# plus what the main thread spends over its closed figure.
#
#   bench/window/about.sh [SECONDS]      # seconds per phase, default 20
#
# Needs the built program ($ETEROFON_BUILD_DIR or build/), the test desktop's
# environment (scripts/testdesk.sh start; source its env) and the demo
# station (station/station.sh start) on $ETEROFON_STATION_PORT.
set -euo pipefail

seconds=${1:-20}
# shellcheck source=bench/window/lib.sh
source "$(dirname "$0")/lib.sh"

# Time one thread has run on a processor, in nanoseconds (the scheduler's
# own count: /proc's stat counts in 10 ms ticks, too coarse for a thread
# that runs a few milliseconds a second).
thread_cpu() { [[ -n $2 && -r /proc/$1/task/$2/schedstat ]] && awk '{print $1}' "/proc/$1/task/$2/schedstat" || echo 0; }
percent_ns() { awk -v t="$1" -v s="$seconds" 'BEGIN {printf "%.2f", t / s / 1e7}'; }
# The thread id of the window's drawing thread, which computes and draws
# the effect's frames; empty when none runs.
worker() {
  local task
  for task in /proc/"$app"/task/*; do
    [[ $(cat "$task/comm" 2>/dev/null) == drawing ]] && { basename "$task"; return 0; }
  done
  return 0
}
about_window() { xdotool search --onlyvisible --pid "$app" --name 'Informacje$' 2>/dev/null | head -1; }

# measure NAME: eterofon (whole, main thread, worker) beside mpv.
measure() {
  local name=$1 tid a0 t0 w0 m0 a1 t1 w1 m1
  tid=$(worker)
  a0=$(cpu "$app"); t0=$(thread_cpu "$app" "$app"); w0=$(thread_cpu "$app" "$tid"); m0=$(cpu "$mpv")
  sleep "$seconds"
  a1=$(cpu "$app"); t1=$(thread_cpu "$app" "$app"); w1=$(thread_cpu "$app" "$tid"); m1=$(cpu "$mpv")
  printf '| %s | %s %% | %s %% | %s %% | %s %% |\n' "$name" "$(percent $((a1 - a0)))" \
    "$(percent_ns $((t1 - t0)))" "$(percent_ns $((w1 - w0)))" "$(percent $((m1 - m0)))"
}

mpv --no-video --really-quiet --ao=pulse "$stream" &
mpv=$!

mkdir -p "$home/config"
printf '[General]\nPokazujDymki=0\nSprawdzajAktualizacje=0\n' >"$home/config/Eterofon.conf"
HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home XDG_CACHE_HOME=$home/cache TMPDIR=$home \
  ETEROFON_AUDIO_SINK=null "$build/bin/eterofon" /a >"$home/eterofon.log" 2>&1 &
app=$!
for _ in $(seq 100); do [[ -n $(worker) ]] && break; sleep 0.1; done
[[ -n $(worker) ]] || die "the about window's effect did not start"
sleep 2

echo "Phases of $seconds s; CPU is per cent of one core."
echo
echo '| eterofon | whole program | main thread | effect worker | mpv --no-video playing |'
echo '|---|---|---|---|---|'
measure "about window open, title running"
# An Escape sent while the window manager is still activating the window can
# be lost: send it again, up to three times.
for _ in 1 2 3; do
  xdotool windowactivate --sync "$(about_window)" key Escape 2>/dev/null || true
  for _ in $(seq 30); do [[ -z $(worker) ]] && break; sleep 0.1; done
  [[ -z $(worker) ]] && break
done
[[ -z $(worker) ]] || die "the effect did not stop when the window closed"
sleep 2
measure "about window closed"
