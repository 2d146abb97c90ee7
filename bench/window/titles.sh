#!/usr/bin/env bash
# Anonymous memory over a long play with the window shown and the title
# changing all the time: our test server's /soak stream (a new title every
# 100 ms, the connection reset every minute, so the player reconnects).
# Every INTERVAL seconds one row: the whole anonymous memory and its parts
# (heap, malloc's thread arenas, thread stacks, other anonymous mappings,
# libraries' written pages), to see whether it levels off, and where not.
#
#   bench/window/titles.sh [SECONDS] [INTERVAL]   # default 900 s, a row every 60 s
#
# Needs what run.sh needs, and eterofon-testserver in the same build.
set -euo pipefail

seconds=${1:-900}
interval=${2:-60}
# shellcheck source=bench/window/lib.sh
source "$(dirname "$0")/lib.sh"
[[ -x $build/bin/eterofon-testserver ]] || die "no $build/bin/eterofon-testserver; build it first"

server=0
bench_cleanup() {
  if [[ $server -gt 0 ]]; then kill "$server" 2>/dev/null || true; fi
}
"$build/bin/eterofon-testserver" >"$home/server" &
server=$!
soak_port=
for _ in $(seq 100); do
  read -r _ soak_port <"$home/server" || true
  [[ -n $soak_port ]] && break
  sleep 0.1
done
[[ -n $soak_port ]] || die "the test server did not start"

mkdir -p "$home/config"
printf '[General]\nPokazujDymki=0\nSprawdzajAktualizacje=0\nUrlStrumien=http://127.0.0.1:%s/soak.pls\n%s' \
  "$soak_port" $'OdtwarzajPrzyUruchamianiu=1\nCzasDoRozpoczecia=0\n' >"$home/config/Eterofon.conf"
start_app "$home" /s
wait_tray_icon
click_tray "$icon" 1 # single click: show the window
sleep 5

echo "A new title every 100 ms, the window shown; kB of anonymous memory."
echo
echo '| s | anonymous | heap | thread arenas | thread stacks | other mappings | libraries | threads |'
echo '|---:|---:|---:|---:|---:|---:|---:|---:|'
start=$(date +%s)
while :; do
  elapsed=$(($(date +%s) - start))
  parts=$(anon_split "$app" | awk -F '\t' '$1 == "kind" {v[$2] = $3}
    END {printf "%d | %d | %d | %d | %d", v["heap"], v["thread arenas"], v["thread stacks"], v["other mappings"], v["libraries"]}')
  printf '| %d | %d | %s | %d |\n' "$elapsed" "$(anonymous "$app")" "$parts" "$(awk '/^Threads:/ {print $2}' "/proc/$app/status")"
  [[ $elapsed -ge $seconds ]] && break
  sleep "$interval"
done
