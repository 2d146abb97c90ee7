#!/usr/bin/env bash
# The whole program's cost beside `mpv --no-video` on the same stream, in one
# run: time from launch to first sound (eterofon with "/s" and no start
# delay, mpv given the stream), then CPU and wakeups of eterofon with its
# window shown and hidden, playing and stopped, while mpv plays the same
# stream, and the memory of both while playing: anonymous memory (the goal),
# PSS and peak resident set (for information).
#
#   bench/window/run.sh [SECONDS] [ROUNDS]   # per phase, default 20 s; first-sound rounds, default 3
#
# Needs the built program and eterofon-firstsound ($ETEROFON_BUILD_DIR or
# build/), the test desktop's environment (scripts/testdesk.sh start; source
# its env) and the demo station (station/station.sh start). The tray icon is
# clicked with xdotool; first sound is heard on the test desktop's sink.
set -euo pipefail

seconds=${1:-20}
rounds=${2:-3}
# shellcheck source=bench/window/lib.sh
source "$(dirname "$0")/lib.sh"
[[ -x $build/bin/eterofon-firstsound ]] || die "no $build/bin/eterofon-firstsound; build it first"

# First sound, alternating the two players, each launched afresh.
first_sound_rounds "$rounds"

# measure NAME: one phase, eterofon and (while it plays) mpv side by side.
# Sets `last_cpu`, `last_peer` and `last_main` for the summary.
measure() {
  local name=$1 a0 m0=0 w0 t0 a1 m1=0 w1 t1 peer="— "
  a0=$(cpu "$app"); w0=$(switches "$app"); t0=$(main_switches "$app")
  [[ $mpv -gt 0 ]] && m0=$(cpu "$mpv")
  sleep "$seconds"
  a1=$(cpu "$app"); w1=$(switches "$app"); t1=$(main_switches "$app")
  [[ $mpv -gt 0 ]] && m1=$(cpu "$mpv") && peer="$(percent $((m1 - m0))) %"
  last_cpu=$(percent $((a1 - a0))) last_peer=${peer% %} last_main=$(rate $((t1 - t0)))
  printf '| %s | %s %% | %s | %s | %s |\n' "$name" "$last_cpu" "$peer" \
    "$(rate $((w1 - w0)))" "$last_main"
}

write_config "$home"
start_app "$home"
wait_tray_icon
mpv --no-video --really-quiet --ao=pulse "$stream" &
mpv=$!

echo "Phases of $seconds s; CPU is per cent of one core; wake-ups are eterofon's voluntary context switches per second."
echo
echo '| eterofon | eterofon CPU | mpv --no-video CPU | eterofon wake-ups/s, all threads | main thread |'
echo '|---|---|---|---|---|'
click_tray "$icon" 1          # single click: show the window, stopped
sleep 2
measure "stopped, window shown"
stopped_shown=$last_cpu
click_tray "$icon" 1          # hide
sleep 1
click_tray "$icon" 2          # double click: start playback
sleep 8                       # connect and buffer
click_tray "$icon" 1          # single click: show the window
sleep 2
measure "playing, window shown"
playing_shown=$last_cpu playing_shown_mpv=$last_peer playing_shown_main=$last_main
click_tray "$icon" 1          # hide
sleep 2
measure "playing, window hidden"
hidden=$last_cpu hidden_mpv=$last_peer
app_rss=$(peak_rss "$app") mpv_rss=$(peak_rss "$mpv")
app_anon=$(anonymous "$app") mpv_anon=$(anonymous "$mpv")
app_pss=$(pss "$app") mpv_pss=$(pss "$mpv")
click_tray "$icon" 2          # stop
sleep 2
kill "$mpv"; wait "$mpv" 2>/dev/null || true
mpv=0
measure "stopped, window hidden"

app_ms=$(printf '%s\n' "${app_first[@]}" | grep -v -- - | median || true)
mpv_ms=$(printf '%s\n' "${mpv_first[@]}" | grep -v -- - | median || true)
echo
echo "First sound: eterofon /s ${app_first[*]} ms; mpv ${mpv_first[*]} ms (median of each below)."
echo
echo '| case | eterofon | beside it | figure | goal |'
echo '|---|---:|---:|---:|---|'
printf '| playing, window shown | %s %% | mpv %s %% | %s %% | ≤ 1.5 %% |\n' "$playing_shown" "$playing_shown_mpv" "$playing_shown"
printf '| stopped, window shown | %s %% | — | %s %% | ≤ 0.5 %% |\n' "$stopped_shown" "$stopped_shown"
printf '| main-thread wake-ups, shown and playing | %s/s | — | %s/s | ≤ 40/s |\n' "$playing_shown_main" "$playing_shown_main"
printf '| playing, window hidden | %s %% | mpv %s %% | %s × mpv | ≤ 0.3 × |\n' "$hidden" "$hidden_mpv" "$(ratio "$hidden" "$hidden_mpv")"
printf '| anonymous memory, playing hidden | %s MB | mpv %s MB | %s × mpv | ≤ 0.3 × |\n' \
  "$(mb "$app_anon")" "$(mb "$mpv_anon")" "$(ratio "$app_anon" "$mpv_anon")"
printf '| PSS, playing hidden (information) | %s MB | mpv %s MB | %s × mpv | — |\n' \
  "$(mb "$app_pss")" "$(mb "$mpv_pss")" "$(ratio "$app_pss" "$mpv_pss")"
printf '| peak resident set, playing (information) | %s MB | mpv %s MB | %s × mpv | — |\n' \
  "$(mb "$app_rss")" "$(mb "$mpv_rss")" "$(ratio "$app_rss" "$mpv_rss")"
printf '| launch to first sound | %s ms | mpv %s ms | %s × mpv | ≤ 0.8 × |\n' "${app_ms:-—}" "${mpv_ms:-—}" \
  "$(ratio "${app_ms:-0}" "${mpv_ms:-0}")"
