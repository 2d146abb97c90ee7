#!/usr/bin/env bash
# Launch to first sound and memory alone, without the CPU phases of run.sh:
# eterofon with "/s" and no start delay, and mpv given the stream, launched
# in turn ROUNDS times each, both heard on the test desktop's sink. Then
# eterofon plays hidden for a while beside mpv on the same stream: the
# anonymous memory of both (the goal), their PSS and peak resident set.
#
#   bench/window/start.sh [ROUNDS] [SECONDS]   # default 5 rounds, 10 s of play for the memory
#
# Same needs as run.sh (the built program and eterofon-firstsound, the test
# desktop's environment, the demo station).
set -euo pipefail

rounds=${1:-5}
seconds=${2:-10}
# shellcheck source=bench/window/lib.sh
source "$(dirname "$0")/lib.sh"
[[ -x $build/bin/eterofon-firstsound ]] || die "no $build/bin/eterofon-firstsound; build it first"

first_sound_rounds "$rounds"
app_ms=$(printf '%s\n' "${app_first[@]}" | grep -v -- - | median || true)
mpv_ms=$(printf '%s\n' "${mpv_first[@]}" | grep -v -- - | median || true)
echo "First sound: eterofon /s ${app_first[*]} ms; mpv ${mpv_first[*]} ms."
printf 'median: eterofon %s ms, mpv %s ms, %s x mpv (goal <= 0.8)\n' "${app_ms:--}" "${mpv_ms:--}" \
  "$(ratio "${app_ms:-0}" "${mpv_ms:-0}")"

# Memory while playing, the same way as run.sh: both play at once.
dir=$home/memory
write_config "$dir" $'OdtwarzajPrzyUruchamianiu=1\nCzasDoRozpoczecia=0\n'
start_app "$dir" /s
mpv --no-video --really-quiet --ao=pulse "$stream" &
mpv=$!
sleep "$seconds"
app_anon=$(anonymous "$app") mpv_anon=$(anonymous "$mpv")
printf 'anonymous memory: eterofon %s MB, mpv %s MB, %s x mpv (goal <= 0.3)\n' \
  "$(mb "$app_anon")" "$(mb "$mpv_anon")" "$(ratio "$app_anon" "$mpv_anon")"
printf 'PSS: eterofon %s MB, mpv %s MB; peak resident set: eterofon %s MB, mpv %s MB\n' \
  "$(mb "$(pss "$app")")" "$(mb "$(pss "$mpv")")" "$(mb "$(peak_rss "$app")")" "$(mb "$(peak_rss "$mpv")")"
