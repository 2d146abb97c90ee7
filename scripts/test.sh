#!/usr/bin/env bash
# Builds everything and runs every test: installs what is missing, builds with
# warnings as errors, starts the test desktop and the demo station, runs
# ctest, and stops what it started. Extra arguments go to ctest. Among the
# tests, "checkformat" runs scripts/checkformat.sh (clang-format, shellcheck)
# and "checklayers" scripts/checklayers.sh (includes against the layers).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

./scripts/deps.sh
build=${ETEROFON_BUILD_DIR:-$top/build}
export ETEROFON_BUILD_DIR=$build
./scripts/build.sh -DETEROFON_WERROR=ON

run_dir=$(mktemp -d /tmp/eterofon-test.XXXXXX)
# The station's Icecast runs as its own user and must reach its folder.
chmod 711 "$run_dir"
# Absolute paths: ctest runs after a cd into the build folder.
cleanup() {
  if [[ -f "$run_dir/station.started" ]]; then "$top/station/station.sh" stop || true; fi
  if [[ -f "$run_dir/desk.started" ]]; then "$top/scripts/testdesk.sh" stop || true; fi
  rm -rf "$run_dir"
}
trap cleanup EXIT

# The test desktop: X server, window manager, session bus, tray host,
# notification daemon and a PulseAudio null sink. Its env file exports
# DISPLAY, DBUS_SESSION_BUS_ADDRESS, PULSE_SERVER and the capture files.
export ETEROFON_TESTDESK_DIR=$run_dir/desk
scripts/testdesk.sh start
touch "$run_dir/desk.started"
# shellcheck disable=SC1091
source "$ETEROFON_TESTDESK_DIR/env"

# The demo station on loopback, which the program's defaults point at.
export ETEROFON_STATION_PORT=${ETEROFON_STATION_PORT:-18000}
# Its live programmes begin a day from now: a reminder is modal, and one
# popping up in the middle of another test would take its input. The tests
# of the reminders set up their own live programme (station.sh schedule live N).
export ETEROFON_STATION_LIVE_MINUTES=${ETEROFON_STATION_LIVE_MINUTES:-1440}
export ETEROFON_STATION_DIR=$run_dir/station
station/station.sh start
touch "$run_dir/station.started"

cd "$build"
ctest --output-on-failure --timeout 600 "$@"
