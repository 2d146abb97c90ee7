#!/usr/bin/env bash
# Builds the program, starts the local demo station beside it and runs
# eterofon on this desktop. Arguments go to eterofon (for example /a).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

./scripts/deps.sh
./scripts/build.sh

export ETEROFON_STATION_DIR=${ETEROFON_STATION_DIR:-${XDG_RUNTIME_DIR:-/tmp}/eterofon-station}
station_started=0
if [[ -x station/station.sh ]]; then
  station/station.sh start && station_started=1
fi
stop_station() { [[ $station_started -eq 1 ]] && station/station.sh stop || true; }
trap stop_station EXIT

"${ETEROFON_BUILD_DIR:-$top/build}/bin/eterofon" "$@"
