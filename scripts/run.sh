#!/usr/bin/env bash
# Builds the program, starts the local demo station beside it and runs
# eterofon on this desktop. Arguments go to eterofon (for example /a).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

./scripts/deps.sh
./scripts/build.sh

# As root, Icecast runs as the icecast2 user, which cannot enter a private
# runtime folder: its files then go to /tmp.
if [[ $(id -u) -eq 0 ]]; then
  default_station_dir=/tmp/eterofon-station
else
  default_station_dir=${XDG_RUNTIME_DIR:-/tmp}/eterofon-station
fi
export ETEROFON_STATION_DIR=${ETEROFON_STATION_DIR:-$default_station_dir}
station_started=0
if [[ -x station/station.sh ]]; then
  station/station.sh start && station_started=1
fi
# Called only by the EXIT trap, which shellcheck does not follow.
# shellcheck disable=SC2317
stop_station() {
  if [[ $station_started -eq 1 ]]; then
    station/station.sh stop || true
  fi
}
trap stop_station EXIT

# The program runs as a child so that a TERM or HUP sent to this script
# reaches it too (it saves and quits), and the station is stopped after it.
"${ETEROFON_BUILD_DIR:-$top/build}/bin/eterofon" "$@" &
program=$!
trap 'kill -TERM "$program" 2>/dev/null || true' INT TERM HUP
status=0
while kill -0 "$program" 2>/dev/null; do
  status=0
  wait "$program" || status=$?
done
exit "$status"
