# Shared by the window benchmarks: the built program in a private home under
# the test desktop, its tray icon clicked with xdotool, and the figures read
# from /proc. Source it after setting `seconds`; it sets `build`, `port`,
# `stream`, `tick` and `home`, and cleans up at exit.
# shellcheck shell=bash disable=SC2034,SC2154

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${ETEROFON_BUILD_DIR:-$top/build}
port=${ETEROFON_STATION_PORT:-18000}
stream=http://127.0.0.1:$port/zefirada.mp3
tick=$(getconf CLK_TCK)

die() { echo "bench/window: $*" >&2; exit 1; }
[[ -x $build/bin/eterofon ]] || die "no $build/bin/eterofon; build first"
[[ -n ${DISPLAY:-} && -n ${PULSE_SERVER:-} ]] || die "source the test desktop's env first"
curl -sf -o /dev/null "http://127.0.0.1:$port/zefirada.pls" || die "the demo station does not answer on port $port"

home=$(mktemp -d /tmp/eterofon-bench.XXXXXX)
app=0 mpv=0
cleanup() {
  # A script's own helpers (a slider mover, say) go first, through its hook.
  if declare -F bench_cleanup >/dev/null; then bench_cleanup; fi
  if [[ $app -gt 0 ]]; then kill "$app" 2>/dev/null || true; fi
  if [[ $mpv -gt 0 ]]; then kill "$mpv" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT

# CPU time (user + system) of a process, in clock ticks.
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Wake-ups of all threads of a process: the times a thread went to sleep
# and was woken (voluntary context switches). Switches forced on a running
# thread by a busy machine are not counted.
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^voluntary_ctxt_switches/ {n += $2} END {print n}'
}
# Wake-ups of the main thread alone: its timers and events.
main_switches() {
  awk '/^voluntary_ctxt_switches/ {n += $2} END {print n}' "/proc/$1/task/$1/status"
}
# Peak resident set of a process so far, in kB.
peak_rss() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }
# Anonymous memory of a process, in kB: the private pages it wrote (heap,
# stacks, libraries' relocated data), what the machine really pays for it.
anonymous() { awk '/^Anonymous:/ {print $2}' "/proc/$1/smaps_rollup"; }
# Proportional set size, in kB: resident pages, shared ones divided among
# the processes that map them.
pss() { awk '/^Pss:/ {print $2}' "/proc/$1/smaps_rollup"; }
# anon_split PID: its anonymous kB by kind of mapping, one "kind<TAB>NAME<TAB>kB<TAB>MAPPINGS"
# line each, then one "library<TAB>PATH<TAB>kB" line per library file with
# written pages (relocated data). A thread's stack is a mapping with a
# guard page below it; a malloc thread arena a 64 MB reservation of which
# only the start is readable and writable; the anonymous mappings beside a
# library (its zeroed data) count as other mappings.
anon_split() {
  awk '
    /^[0-9a-f]+-[0-9a-f]+ / { n++; perm[n] = $2; name[n] = $6 }
    /^Size:/ { size[n] = $2 }
    /^Anonymous:/ { anon[n] = $2 }
    END {
      split("heap;thread arenas;thread stacks;main stack;other mappings;libraries", order, ";")
      for (i = 1; i <= n; i++) {
        if (name[i] ~ /^\//) { lib[name[i]] += anon[i]; kind = "libraries" }
        else if (name[i] == "[heap]") kind = "heap"
        else if (name[i] == "[stack]") kind = "main stack"
        else if (i < n && perm[i + 1] == "---p" && name[i + 1] == "" && size[i] + size[i + 1] == 65536)
          kind = "thread arenas"
        else if (i > 1 && perm[i - 1] == "---p" && name[i - 1] == "" && size[i - 1] <= 64)
          kind = "thread stacks"
        else kind = "other mappings"
        total[kind] += anon[i]; count[kind]++
      }
      for (k = 1; k <= 6; k++) printf "kind\t%s\t%d\t%d\n", order[k], total[order[k]], count[order[k]]
      for (l in lib) if (lib[l] > 0) printf "library\t%s\t%d\n", l, lib[l]
    }' "/proc/$1/smaps"
}
mb() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }
percent() { awk -v t="$1" -v s="$seconds" -v k="$tick" 'BEGIN {printf "%.2f", 100 * t / k / s}'; }
rate() { awk -v n="$1" -v s="$seconds" 'BEGIN {printf "%.1f", n / s}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "—"}'; }
median() { sort -n | awk '{v[NR] = $1} END {if (NR) print v[int((NR + 1) / 2)]; else print ""}'; }

# write_config DIR [EXTRA]: eterofon's settings in the private home DIR: no
# balloons, no update check, the demo station's stream; EXTRA lines added.
write_config() {
  mkdir -p "$1/config"
  printf '[General]\nPokazujDymki=0\nSprawdzajAktualizacje=0\nUrlStrumien=http://127.0.0.1:%s/zefirada.pls\n%s' \
    "$port" "${2:-}" >"$1/config/Eterofon.conf"
}

# start_app DIR [ARGUMENTS...]: eterofon in the private home DIR, whose
# config/Eterofon.conf the caller has written; sets `app`.
start_app() {
  local dir=$1
  shift
  HOME=$dir XDG_CONFIG_HOME=$dir/config XDG_RUNTIME_DIR=$dir XDG_CACHE_HOME=$dir/cache TMPDIR=$dir \
    "$build/bin/eterofon" "$@" >"$dir/eterofon.log" 2>&1 &
  app=$!
}
# stop_app: the termination signal takes the program's own exit path.
stop_app() {
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  app=0
}

tray_icon() {
  local id size
  for id in $(xdotool search --pid "$app" --name '^Eterofon$' 2>/dev/null); do
    size=$(xwininfo -id "$id" | awk '/Width:/ {w = $2} /Map State: IsViewable/ {v = 1} END {if (v) print w}')
    [[ -n $size && $size -le 64 ]] && { echo "$id"; return; }
  done
}
wait_tray_icon() {
  icon=""
  for _ in $(seq 300); do icon=$(tray_icon || true); [[ -n $icon ]] && break; sleep 0.1; done
  [[ -n $icon ]] || die "eterofon's tray icon did not appear"
}
click_tray() {
  local id=$1 repeat=$2
  eval "$(xdotool getwindowgeometry --shell "$id")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click --repeat "$repeat" --delay 80 1
}

# first_sound COMMAND...: milliseconds from launching COMMAND to the first
# sample above -40 dBFS on the test desktop's sink; the command is ended
# once sound was heard (or after 15 s). Prints "-" when nothing was heard.
first_sound() {
  local fifo=$home/pcm detector rec t0 started heard=""
  rm -f "$fifo" "$home/first" && mkfifo "$fifo"
  "$build/bin/eterofon-firstsound" <"$fifo" >"$home/first" &
  detector=$!
  parec --latency-msec=20 --device="${ETEROFON_PULSE_MONITOR:-eterofon_null.monitor}" \
    --format=s16le --rate=44100 --channels=2 --raw >"$fifo" &
  rec=$!
  # The null sink renders up to its longest latency (2 s) ahead while no
  # client asks for less, and a recording started meanwhile hears new sound
  # only once that stretch has been played: about 1.8 s after parec starts,
  # whatever the player does. Launch only after it.
  sleep 2.5
  t0=$(date +%s%3N)
  "$@" >/dev/null 2>&1 &
  started=$!
  for _ in $(seq 150); do
    [[ -s $home/first ]] && break
    sleep 0.1
  done
  kill "$started" 2>/dev/null || true
  wait "$started" 2>/dev/null || true
  kill "$rec" 2>/dev/null || true
  wait "$rec" "$detector" 2>/dev/null || true
  heard=$(head -n1 "$home/first" 2>/dev/null || true)
  if [[ -n $heard ]]; then echo $((heard - t0)); else echo "-"; fi
}

# first_sound_rounds ROUNDS: eterofon with "/s" and no start delay, and mpv
# given the stream, launched in turn ROUNDS times each, every eterofon in a
# fresh home; fills the arrays `app_first` and `mpv_first` (ms or "-").
first_sound_rounds() {
  local round dir
  app_first=() mpv_first=()
  for round in $(seq "$1"); do
    dir=$home/first$round
    write_config "$dir" $'OdtwarzajPrzyUruchamianiu=1\nCzasDoRozpoczecia=0\n'
    app_first+=("$(first_sound env HOME="$dir" XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir" \
      XDG_CACHE_HOME="$dir/cache" TMPDIR="$dir" "$build/bin/eterofon" /s)")
    mpv_first+=("$(first_sound mpv --no-config --no-video --really-quiet --ao=pulse "$stream")")
  done
}
