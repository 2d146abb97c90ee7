#!/usr/bin/env bash
# Launch to first sound and peak memory alone, without the CPU phases of
# run.sh: eterofon with "/s" and no start delay, and mpv given the stream,
# launched in turn ROUNDS times each, both heard on the test desktop's sink.
# Then eterofon plays for a while and its peak resident memory (VmHWM) is
# read beside mpv's on the same stream, with the resident pages split into
# shared libraries, the heap and other anonymous memory.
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

# Peak memory while playing, the same way as run.sh: both play at once.
dir=$home/memory
write_config "$dir" $'OdtwarzajPrzyUruchamianiu=1\nCzasDoRozpoczecia=0\n'
start_app "$dir" /s
mpv --no-video --really-quiet --ao=pulse "$stream" &
mpv=$!
sleep "$seconds"
app_rss=$(peak_rss "$app") mpv_rss=$(peak_rss "$mpv")
# Resident kB of file mappings (the libraries), of the heap, of other anonymous memory.
split=$(awk '/^[0-9a-f]+-[0-9a-f]+ / {name = $6} /^Rss:/ {
    if (name ~ /^\//) f += $2; else if (name == "[heap]") h += $2; else a += $2 }
  END {printf "files %.1f MB, heap %.1f MB, other anonymous %.1f MB", f / 1024, h / 1024, a / 1024}' \
  "/proc/$app/smaps")
libs=$(awk '$6 ~ /\.so/ {print $6}' "/proc/$app/maps" | sort -u | wc -l)
printf 'peak resident memory: eterofon %.1f MB, mpv %.1f MB, %s x mpv (goal <= 0.65)\n' \
  "$(awk -v k="$app_rss" 'BEGIN {print k / 1024}')" "$(awk -v k="$mpv_rss" 'BEGIN {print k / 1024}')" \
  "$(ratio "$app_rss" "$mpv_rss")"
echo "eterofon now: $split; $libs shared libraries mapped"
