#!/usr/bin/env bash
# The local demo station: a real Icecast 2 on 127.0.0.1, an ffmpeg encoder
# feeding it generated sound, and a title changer using Icecast's admin API.
#
#   station.sh start | stop | status | title "<text>" | new-episode
#              | offer-update [signed|unsigned|tampered|wrong-version|none]
#              | schedule normal | live SECONDS | now | version TEXT | broken
#
# ETEROFON_STATION_PORT           port (default 18000)
# ETEROFON_STATION_DIR            the station's files (default
#                                 ${XDG_RUNTIME_DIR:-/tmp}/eterofon-station)
# ETEROFON_STATION_TITLE_SECONDS  seconds between two titles (default 20)
# See station/README.md.
set -euo pipefail
shopt -s inherit_errexit

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
port=${ETEROFON_STATION_PORT:-18000}
dir=${ETEROFON_STATION_DIR:-${XDG_RUNTIME_DIR:-/tmp}/eterofon-station}
title_seconds=${ETEROFON_STATION_TITLE_SECONDS:-20}
mount=/zefirada.mp3
base=http://127.0.0.1:$port
pieces=(changer encoder icecast)

say() { echo "station: $*"; }
die() { echo "station: $*" >&2; exit 1; }

if ! [[ $port =~ ^[0-9]+$ ]] || ((port == 0 || port >= 65536)); then
  die "ETEROFON_STATION_PORT '$port' is not a port number"
fi
if ! [[ $title_seconds =~ ^[0-9]+$ ]] || ((title_seconds == 0)); then
  die "ETEROFON_STATION_TITLE_SECONDS '$title_seconds' is not a positive number"
fi
dir=$(realpath -m -- "$dir")

# --- processes --------------------------------------------------------------

# The pid recorded for a piece, when that process still runs and is ours: its
# command line names the station folder, so a reused pid is never touched.
live_pid() {
  local pid
  [[ -f $dir/$1.pid ]] || return 1
  read -r pid <"$dir/$1.pid" || return 1
  [[ $pid =~ ^[0-9]+$ ]] || return 1
  tr '\0' '\n' 2>/dev/null <"/proc/$pid/cmdline" | grep -qF -- "$dir" || return 1
  echo "$pid"
}

# Starts a piece in a session of its own, so that stopping it by its process
# group also ends whatever it started.
launch() {
  local name=$1
  shift
  setsid "$@" </dev/null >>"$dir/$name.out" 2>&1 &
  echo $! >"$dir/$name.pid"
}

# A piece's recorded process group, while any process in it is ours (names
# the station folder): the leader may be gone while a child still runs.
live_group() {
  local pid
  [[ -f $dir/$1.pid ]] || return 1
  read -r pid <"$dir/$1.pid" || return 1
  [[ $pid =~ ^[0-9]+$ ]] || return 1
  pgrep -g "$pid" -f -- "$dir" >/dev/null || return 1
  echo "$pid"
}

end_piece() {
  local name=$1 pid i
  if pid=$(live_group "$name"); then
    kill -TERM -- "-$pid" 2>/dev/null || true
    # Icecast takes a second or more to close its sockets and exit.
    for ((i = 0; i < 150; i++)); do
      pgrep -g "$pid" >/dev/null || break
      sleep 0.1
    done
    if pgrep -g "$pid" >/dev/null; then
      say "$name (process group $pid) did not end; killing it"
      kill -KILL -- "-$pid" 2>/dev/null || true
    fi
  fi
  rm -f "$dir/$name.pid"
}

# True when the folder holds nothing but what this script makes, so that
# cleaning it never deletes someone else's files.
station_folder() {
  local entry
  for entry in "$dir"/* "$dir"/.[!.]*; do
    [[ -e $entry ]] || continue
    case ${entry##*/} in
      log | www | *.out | *.pid | secrets | source.curl | opus.fifo | icecast.xml | mime.types | sound.wav | podcast.state) ;;
      *) return 1 ;;
    esac
  done
}

end_all() {
  local name
  for name in "${pieces[@]}"; do end_piece "$name"; done
  station_folder || return 0
  rm -f "$dir/secrets" "$dir/title.hold" "$dir/title.lock" "$dir/source.curl" "$dir/opus.fifo" "$dir/icecast.xml" "$dir/mime.types" "$dir/sound.wav" "$dir/podcast.state"
  rm -rf "$dir/www"
}

# --- Icecast's admin API ----------------------------------------------------

secret() {
  [[ -r $dir/secrets ]] || die "no station runs in $dir"
  sed -n "s/^$1=//p" "$dir/secrets"
}

# admin <path> [curl arguments]: an admin request; the password goes to curl
# on its standard input, never on a command line.
admin() {
  local path=$1
  shift
  printf 'user = "admin:%s"\n' "$(secret admin_password)" |
    curl -sf --max-time 5 -K - "$@" "$base/admin/$path"
}

set_title() {
  admin metadata -G -d mode=updinfo -d "mount=$mount" --data-urlencode "song=$1" |
    grep -q '<return>1</return>'
}

# --- start ------------------------------------------------------------------

# wait_for <pid> <check...>: up to 10 s, while the process runs.
wait_for() {
  local pid=$1 i
  shift
  for ((i = 0; i < 100; i++)); do
    "$@" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

web_file_answers() { curl -sf --max-time 2 -o /dev/null "$base/zefirada.pls"; }
mount_listed() { admin stats | grep -qF "<source mount=\"$mount\">"; }
# Icecast shows the mount's title in its statistics once the title is in the
# stream (non-ASCII letters as character references).
title_shown() { admin stats | sed 's/<source /\n&/g' | grep -F "<source mount=\"$mount\">" | grep -qF '<title>'; }

fail_start() {
  echo "station: $*" >&2
  local log
  for log in "$dir/icecast.out" "$dir/log/error.log" "$dir/encoder.out"; do
    [[ -s $log ]] && { echo "--- $log" >&2; tail -n 8 "$log" >&2; }
  done
  end_all
  exit 1
}

port_taken() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }

new_password() { LC_ALL=C tr -dc 'A-Za-z0-9' </dev/urandom | head -c 24; }

write_config() {
  local owner=""
  if ((EUID == 0)); then
    # Icecast refuses to run as root: it drops to its own user after binding.
    id icecast2 >/dev/null 2>&1 || fail_start "running as root needs the icecast2 user (Debian package icecast2)"
    owner="    <changeowner><user>icecast2</user><group>$(id -gn icecast2)</group></changeowner>"
  fi
  local text
  text=$(<"$here/templates/icecast.xml.in")
  text=${text//@PORT@/$port}
  text=${text//@DIR@/$dir}
  text=${text//@SOURCE_PASSWORD@/$(secret source_password)}
  text=${text//@ADMIN_PASSWORD@/$(secret admin_password)}
  text=${text//@CHANGEOWNER@/$owner}
  text=${text//@VERSION@/$("$here/webroot.sh" version)}
  (umask 077 && printf '%s\n' "$text" >"$dir/icecast.xml")
}

# A few seconds of chords, faded in and out, that the encoder plays in a loop.
write_sound() {
  local chords=("261.63 329.63 392.00" "220.00 261.63 329.63" "174.61 220.00 261.63" "196.00 246.94 293.66")
  local inputs=() chord f expr n=0
  for chord in "${chords[@]}"; do
    expr="0.12*sin(PI*t/2)*("
    for f in $chord; do expr+="sin(2*PI*$f*t)+"; done
    expr="${expr%+})"
    inputs+=(-f lavfi -i "aevalsrc=exprs=$expr|$expr:s=44100:d=2")
    n=$((n + 1))
  done
  ffmpeg -nostdin -loglevel error "${inputs[@]}" \
    -filter_complex "concat=n=$n:v=0:a=1" -y "$dir/sound.wav"
}

start_encoder() {
  (umask 077 && printf 'user = "source:%s"\n' "$(secret source_password)" >"$dir/source.curl")
  launch encoder "$here/station.sh" _encoder "$dir"
}

# upload <content type> <kbit/s> <mount>: sends standard input to Icecast as
# the mount's source. curl reads the password from a file, so it never shows
# on a command line; a fixed, huge length keeps the upload unchunked, which
# Icecast 2.4 needs.
upload() {
  curl -sS -K "$dir/source.curl" -T - -H "Transfer-Encoding:" -H "Expect:" \
    -H "Content-Length: 1000000000000" -H "Content-Type: $1" \
    -H "Ice-Name: Zefirada" -H "Ice-Genre: Pop" -H "Ice-Description: Zefirada, stacja pokazowa" \
    -H "Ice-Url: $base/index.html" -H "Ice-Public: 0" -H "Ice-Bitrate: $2" "$base$3"
}

# The encoder: one ffmpeg plays the sound loop in real time into MP3 on its
# standard output and Ogg/Opus into a pipe, each uploaded by its own curl.
encoder() {
  rm -f "$dir/opus.fifo"
  mkfifo -m 600 "$dir/opus.fifo"
  upload audio/ogg 96 /zefirada.opus <"$dir/opus.fifo" &
  # When ffmpeg ends, for whatever reason, the whole encoder ends with it.
  {
    ffmpeg -nostdin -loglevel warning -re -stream_loop -1 -i "$dir/sound.wav" \
      -map 0:a -c:a libmp3lame -b:a 128k -f mp3 pipe:1 \
      -map 0:a -c:a libopus -b:a 96k -f ogg -y "$dir/opus.fifo" || true
    kill -TERM 0
  } | upload audio/mpeg 128 "$mount"
}

start() {
  [[ -f $dir/icecast.pid || -f $dir/encoder.pid ]] && live_pid icecast >/dev/null &&
    die "a station already runs in $dir (station.sh stop first)"
  port_taken && die "port $port on 127.0.0.1 is taken; choose another with ETEROFON_STATION_PORT"
  for tool in icecast2 ffmpeg curl setsid; do
    command -v "$tool" >/dev/null || die "$tool is missing (./scripts/deps.sh installs it)"
  done
  [[ ! -d $dir ]] || station_folder ||
    die "$dir holds files of something else; give ETEROFON_STATION_DIR a new or empty folder"
  mkdir -p "$dir/log"
  chmod 755 "$dir"
  end_all
  rm -f "$dir"/*.out
  (umask 077 && printf 'admin_password=%s\nsource_password=%s\n' "$(new_password)" "$(new_password)" >"$dir/secrets")
  write_config
  "$here/webroot.sh" all "$dir" "$port" || fail_start "could not generate the web root"
  write_sound || fail_start "could not generate the sound loop"
  if ((EUID == 0)); then
    chown -R icecast2 "$dir/log"
    runuser -u icecast2 -- test -r "$dir/www/zefirada.pls" ||
      fail_start "the icecast2 user cannot reach $dir (every folder above it needs o+x); choose another ETEROFON_STATION_DIR"
  fi

  launch icecast icecast2 -c "$dir/icecast.xml"
  wait_for "$(cat "$dir/icecast.pid")" web_file_answers ||
    fail_start "Icecast did not serve its web root on $base"
  start_encoder
  wait_for "$(cat "$dir/encoder.pid")" mount_listed ||
    fail_start "the encoder's mount $mount did not appear"
  if ! set_title "$(head -n1 "$here/templates/tytuly.txt")" ||
    ! wait_for "$(cat "$dir/encoder.pid")" title_shown; then
    fail_start "the first title did not reach the stream (does the encoder send sound?)"
  fi
  launch changer "$here/station.sh" _changer "$dir"

  say "Zefirada plays on $base$mount (playlist $base/zefirada.pls)"
  say "files in $dir"
}

# A title set by hand stays for hold_seconds: the changer leaves it alone
# until then. The lock makes the check and the change of either side one step,
# so a change of the changer never lands just after a title set by hand.
hold_seconds=60
held() {
  local until
  [[ -f $dir/title.hold ]] && read -r until <"$dir/title.hold" && [[ $until =~ ^[0-9]+$ ]] &&
    ((EPOCHSECONDS < until))
}

# Sets the next title of templates/tytuly.txt every title_seconds seconds.
changer() {
  local titles=() i=1
  mapfile -t titles <"$here/templates/tytuly.txt"
  while sleep "$title_seconds"; do
    (
      flock 9
      held && exit 0
      set_title "${titles[i]}" || echo "station: could not set the title '${titles[i]}'" >&2
    ) 9>"$dir/title.lock"
    i=$(((i + 1) % ${#titles[@]}))
  done
}

status() {
  local name pid running=0
  for name in icecast encoder changer; do
    if pid=$(live_pid "$name"); then
      say "$name runs (pid $pid)"
      running=$((running + 1))
    else
      say "$name does not run"
    fi
  done
  ((running == ${#pieces[@]})) && { say "Zefirada plays on $base$mount; files in $dir"; return 0; }
  return 3
}

case ${1:-} in
  start) start ;;
  stop)
    [[ -d $dir ]] && end_all
    say "stopped ($dir)"
    ;;
  status) status ;;
  title)
    [[ $# -eq 2 && -n $2 ]] || die "usage: station.sh title \"<text>\""
    live_pid icecast >/dev/null || die "no station runs in $dir"
    (
      flock 9
      set_title "$2" || die "Icecast did not take the title"
      echo $((EPOCHSECONDS + hold_seconds)) >"$dir/title.hold"
    ) 9>"$dir/title.lock"
    ;;
  new-episode)
    live_pid icecast >/dev/null || die "no station runs in $dir"
    say "new episode, guid $("$here/webroot.sh" new-episode "$dir" "$port")"
    ;;
  offer-update)
    live_pid icecast >/dev/null || die "no station runs in $dir"
    [[ $# -le 2 ]] || die "usage: station.sh offer-update [signed|unsigned|tampered|wrong-version|none]"
    say "update offered: $("$here/webroot.sh" offer-update "$dir" "$port" "${2:-signed}")"
    ;;
  schedule)
    [[ $# -ge 2 ]] || die "usage: station.sh schedule normal|live SECONDS|now|version TEXT|broken"
    live_pid icecast >/dev/null || die "no station runs in $dir"
    "$here/webroot.sh" schedule "$dir" "$port" "${@:2}"
    say "schedule: ${*:2}"
    ;;
  _changer)
    dir=$2
    changer
    ;;
  _encoder)
    dir=$2
    encoder
    ;;
  *) die "usage: station.sh start|stop|status|title \"<text>\"|new-episode|offer-update [kind]|schedule ..." ;;
esac
