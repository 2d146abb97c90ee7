#!/usr/bin/env bash
# Memory while playing with the window hidden, beside mpv on the same stream
# in one run: anonymous memory (the private pages each program wrote, from
# /proc/PID/smaps_rollup), with PSS and the peak resident set beside it for
# information (they count library pages, which move with what other
# programs map). Then where eterofon's anonymous memory lies: the heap,
# thread stacks, malloc's thread arenas, other anonymous mappings, and the
# pages of library files written by relocation, the largest by library.
#
#   bench/window/memory.sh [SECONDS] [OTHER_BUILD...]   # default 20 s of play
#
# Each OTHER_BUILD (a build folder with bin/eterofon, for a before and
# after) plays at the same time in a home of its own. Needs what run.sh
# needs.
set -euo pipefail

seconds=${1:-20}
others=("${@:2}")
# shellcheck source=bench/window/lib.sh
source "$(dirname "$0")/lib.sh"
for other in "${others[@]}"; do
  [[ -x $other/bin/eterofon ]] || die "no $other/bin/eterofon"
done

other_pids=()
bench_cleanup() {
  if [[ ${#other_pids[@]} -gt 0 ]]; then kill "${other_pids[@]}" 2>/dev/null || true; fi
}

play_config=$'OdtwarzajPrzyUruchamianiu=1\nCzasDoRozpoczecia=0\n'
write_config "$home/this" "$play_config"
start_app "$home/this" /s
this_pid=$app
for i in "${!others[@]}"; do
  write_config "$home/other$i" "$play_config"
  build=${others[$i]} start_app "$home/other$i" /s
  other_pids+=("$app")
done
app=$this_pid
mpv --no-config --no-video --really-quiet --ao=pulse "$stream" &
mpv=$!
sleep "$seconds"

row() {
  local name=$1 pid=$2 anon
  anon=$(anonymous "$pid")
  printf '| %s | %s MB | %s × | %s MB | %s MB |\n' "$name" "$(mb "$anon")" "$(ratio "$anon" "$mpv_anon")" \
    "$(mb "$(pss "$pid")")" "$(mb "$(peak_rss "$pid")")"
}
mpv_anon=$(anonymous "$mpv")
echo "Playing with the window hidden for $seconds s, side by side on the same stream."
echo
echo '| program | anonymous | × mpv (goal ≤ 0.3) | PSS | peak RSS |'
echo '|---|---:|---:|---:|---:|'
row "eterofon ($build)" "$this_pid"
for i in "${!others[@]}"; do
  row "eterofon (${others[$i]})" "${other_pids[$i]}"
done
row mpv "$mpv"

echo
echo "eterofon's anonymous memory ($build):"
anon_split "$this_pid" | awk -F '\t' '$1 == "kind" {printf "%s: %.2f MB (%d mappings)\n", $2, $3 / 1024, $4}'
echo "the libraries with the most written pages:"
anon_split "$this_pid" | awk -F '\t' '$1 == "library" {print $3 "\t" $2}' | sort -rn | head -15 |
  awk -F '\t' '{printf "  %s: %d kB\n", $2, $1}'
