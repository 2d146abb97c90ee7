#!/usr/bin/env bash
# The engine beside mpv on the same local Icecast stream, both to the same
# PulseAudio null sink of a private daemon, one after the other in one run:
# user+sys CPU, peak RSS, and the time from start to first sound on the sink.
#   bench/engine/run.sh [SECONDS] [ROUNDS]     (defaults 30 and 2)
# Uses the demo station on ETEROFON_STATION_PORT when it answers, else starts
# one on port 18130 for the run. Needs a build in build/ (or
# ETEROFON_BUILD_DIR). See bench/README.md.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
bin=${ETEROFON_BUILD_DIR:-$top/build}/bin
seconds=${1:-30}
rounds=${2:-2}
work=$(mktemp -d /tmp/eterofon-bench.XXXXXX)
daemon_pid=""
started_station=0

cleanup() {
  if [[ -n $daemon_pid ]]; then kill "$daemon_pid" 2>/dev/null || true; fi
  if ((started_station)); then "$top/station/station.sh" stop >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

export ETEROFON_STATION_PORT=${ETEROFON_STATION_PORT:-18130}
if ! curl -sf -m 2 -o /dev/null "http://127.0.0.1:$ETEROFON_STATION_PORT/zefirada.pls"; then
  export ETEROFON_STATION_DIR=$work/station
  "$top/station/station.sh" start >/dev/null
  started_station=1
fi
url=http://127.0.0.1:$ETEROFON_STATION_PORT/zefirada.mp3

cat >"$work/default.pa" <<PA
load-module module-null-sink sink_name=bench
load-module module-native-protocol-unix auth-anonymous=1 socket=$work/native
set-default-sink bench
PA
HOME=$work XDG_RUNTIME_DIR=$work pulseaudio -n -F "$work/default.pa" --daemonize=no \
  --exit-idle-time=-1 --use-pid-file=no --log-level=error &
daemon_pid=$!
export PULSE_SERVER=unix:$work/native
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
unset ETEROFON_AUDIO_SINK

# measure NAME COMMAND...: prints NAME, CPU s, peak RSS MB, first sound ms.
measure() {
  local name=$1
  shift
  rm -f "$work/pcm" && mkfifo "$work/pcm"
  "$bin/eterofon-firstsound" <"$work/pcm" >"$work/first" &
  local detector=$!
  parec --latency-msec=20 --device=bench.monitor --format=s16le --rate=44100 --channels=2 --raw >"$work/pcm" &
  local rec=$!
  # The null sink renders up to 2 s ahead while no client asks for less; a
  # recording started meanwhile hears new sound only after that stretch.
  sleep 2.5
  local t0
  t0=$(date +%s%3N)
  /usr/bin/time -f "%U %S %M" -o "$work/time" timeout -s INT "$((seconds + 2))" "$@" >/dev/null 2>&1 || true
  kill "$rec" 2>/dev/null || true
  wait "$rec" "$detector" 2>/dev/null || true
  read -r user sys rss <"$work/time"
  local first
  first=$(head -n1 "$work/first" 2>/dev/null || echo "")
  awk -v n="$name" -v u="$user" -v s="$sys" -v r="$rss" -v f="${first:+$((first - t0))}" \
    'BEGIN { printf "%-8s cpu %5.2f s  rss %5.1f MB  first sound %s ms\n", n, u + s, r / 1024, f == "" ? "-" : f }'
}

for round in $(seq "$rounds"); do
  echo "round $round, $seconds s of $url"
  measure engine "$bin/eterofon-enginebench" "$url" "$seconds"
  measure mpv mpv --no-config --no-video --ao=pulse --length="$seconds" "$url"
done
