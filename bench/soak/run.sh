#!/usr/bin/env bash
# Ten minutes of play against our test server's "soak" stream (a new title
# every 100 ms, the connection reset every minute): resident memory, open
# descriptors and threads must stay flat. See bench/README.md.
#   bench/soak/run.sh [SECONDS]      (default 600)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
bin=${ETEROFON_BUILD_DIR:-$top/build}/bin
seconds=${1:-600}
out=$(mktemp -d)
server_pid=
cleanup() {
  if [[ -n $server_pid ]]; then kill "$server_pid" 2>/dev/null || true; fi
  rm -rf "$out"
}
trap cleanup EXIT
"$bin/eterofon-testserver" >"$out/port" &
server_pid=$!
port=
until [[ -n $port ]]; do
  kill -0 "$server_pid" || { echo "soak: the test server did not start" >&2; exit 1; }
  sleep 0.1
  read -r _ port <"$out/port" || true
done
export ETEROFON_AUDIO_SINK=${ETEROFON_AUDIO_SINK:-null}
"$bin/eterofon-soakbench" "http://127.0.0.1:$port/soak.pls" "$seconds"
