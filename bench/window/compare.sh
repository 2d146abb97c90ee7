#!/usr/bin/env bash
# Two builds of eterofon side by side in one run, each in its own private
# home: first stopped with the window shown, then both playing the demo
# station, the window shown and then hidden. Per phase and round: CPU of the
# whole program and of its main thread, the main thread's wake-ups
# (voluntary context switches) per second and those of all its threads. For
# a change's before and after on a noisy machine: both builds see the same
# load at the same time.
#
#   bench/window/compare.sh OTHER_BUILD [SECONDS] [ROUNDS]   # defaults 20 s, 3 rounds
#
# OTHER_BUILD is a build folder (with bin/eterofon) to compare with this
# tree's ($ETEROFON_BUILD_DIR or build/). Needs what run.sh needs.
set -euo pipefail

other=${1:?usage: compare.sh OTHER_BUILD [SECONDS] [ROUNDS]}
seconds=${2:-20}
rounds=${3:-3}
# shellcheck source=bench/window/lib.sh
source "$(dirname "$0")/lib.sh"
[[ -x $other/bin/eterofon ]] || die "no $other/bin/eterofon"

thread_cpu() { awk '{print $14 + $15}' "/proc/$1/task/$1/stat"; }

# launch BUILD NAME: starts one copy; sets `app` and `icon`.
launch() {
  local dir=$home/$2
  mkdir -p "$dir/config"
  printf '[General]\nPokazujDymki=0\nSprawdzajAktualizacje=0\nUrlStrumien=http://127.0.0.1:%s/zefirada.pls\n' \
    "$port" >"$dir/config/Eterofon.conf"
  HOME=$dir XDG_CONFIG_HOME=$dir/config XDG_RUNTIME_DIR=$dir XDG_CACHE_HOME=$dir/cache TMPDIR=$dir \
    "$1/bin/eterofon" >"$dir/eterofon.log" 2>&1 &
  app=$!
  pids+=("$app")
  wait_tray_icon
}

pids=()
cleanup_both() { kill "${pids[@]}" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$home"; }
trap cleanup_both EXIT
launch "$build" this
this_pid=$app this_icon=$icon
launch "$other" other
other_pid=$app other_icon=$icon
app=$this_pid
click_tray "$this_icon" 1
app=$other_pid
click_tray "$other_icon" 1
sleep 2

phase() {
  local name=$1 round pid
  declare -A c0 m0 v0 a0
  for round in $(seq "$rounds"); do
    for pid in "${pids[@]}"; do
      c0[$pid]=$(cpu "$pid") m0[$pid]=$(thread_cpu "$pid") v0[$pid]=$(main_switches "$pid")
      a0[$pid]=$(switches "$pid")
    done
    sleep "$seconds"
    printf '| %s, round %s |' "$name" "$round"
    for pid in "${pids[@]}"; do
      printf ' %s %% | %s %% | %s | %s |' "$(percent $(($(cpu "$pid") - c0[$pid])))" \
        "$(percent $(($(thread_cpu "$pid") - m0[$pid])))" "$(rate $(($(main_switches "$pid") - v0[$pid])))" \
        "$(rate $(($(switches "$pid") - a0[$pid])))"
    done
    echo
  done
}

echo "Phases of $seconds s; this tree: $build; the other: $other."
echo
echo '| phase | this: CPU | main thread | main wake-ups/s | all wake-ups/s | other: CPU | main thread | main wake-ups/s | all wake-ups/s |'
echo '|---|---|---|---|---|---|---|---|---|'
phase "stopped, shown"
# Double clicks start playback; the windows stay shown.
app=$this_pid
click_tray "$this_icon" 2
app=$other_pid
click_tray "$other_icon" 2
sleep 8
phase "playing, shown"
# Single clicks hide the windows; both play on.
app=$this_pid
click_tray "$this_icon" 1
app=$other_pid
click_tray "$other_icon" 1
sleep 2
phase "playing, hidden"
