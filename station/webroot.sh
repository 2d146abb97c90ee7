#!/usr/bin/env bash
# Generates the demo station's web root from station/templates/.
#
#   webroot.sh all <station dir> <port>       every file, a fresh schedule
#   webroot.sh new-episode <station dir> <port>  the feed with a new item guid
#   webroot.sh offer-update <station dir> <port> [KIND]
#                                           the service offers the next version
#                                           with an installer of KIND: signed
#                                           (default), unsigned, tampered or
#                                           wrong-version (signed for the
#                                           running version: a rollback);
#                                           none withdraws the offer
#   webroot.sh version                      the project version it publishes
#   webroot.sh schedule <station dir> <port> MODE [ARG]
#                                           rewrites only the schedule, see
#                                           README.md ("The schedule on demand")
#
# offer-update packs the built program of ETEROFON_BUILD_DIR (default:
# build/ of the tree) and signs it with the key pair that build made.
#
# Files land in <station dir>/www (Icecast's web root) and
# <station dir>/mime.types (the content types Icecast gives them). Every file
# is written beside its target and renamed into place, so a reader never sees
# half a file.
set -euo pipefail
shopt -s inherit_errexit
shopt -u patsub_replacement 2>/dev/null || true

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
templates=$here/templates
schedule_version=${ETEROFON_STATION_SCHEDULE_VERSION:-1.0}
# Minutes after the start at which a live programme begins today.
live_minutes=${ETEROFON_STATION_LIVE_MINUTES:-5 10 15 30 45 60 90 120}

die() { echo "webroot: $*" >&2; exit 1; }

project_version() {
  local v
  v=$(sed -n 's/^project([a-z]* VERSION \([0-9.]*\).*/\1/p' "$here/../CMakeLists.txt")
  [[ $v =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]] || die "no four-part project version in CMakeLists.txt"
  echo "$v"
}

# xml_escape <variable> <text>
xml_escape() {
  local s=${2//&/&amp;}
  s=${s//</&lt;}
  s=${s//>/&gt;}
  printf -v "$1" '%s' "${s//\"/&quot;}"
}

# render <template> <target> KEY=VALUE...: replaces each @KEY@ by VALUE.
render() {
  local template=$1 target=$2 text pair
  shift 2
  text=$(<"$template")
  for pair in "$@"; do
    text=${text//@${pair%%=*}@/${pair#*=}}
  done
  [[ $text =~ @[A-Z_]+@ ]] && die "$template: ${BASH_REMATCH[0]} left unfilled"
  mkdir -p "$(dirname "$target")"
  printf '%s\n' "$text" >"$target.new"
  chmod 644 "$target.new"
  mv -f "$target.new" "$target"
}

# One slot: start|finish|title|description|programme|anchor.
slot_xml() {
  local start finish title description programme anchor
  IFS='|' read -r start finish title description programme anchor <<<"$1"
  xml_escape title "$title"
  xml_escape description "$description"
  printf '<audycja><start>%s</start><finish>%s</finish><title>%s</title><description>%s</description><program>%s</program><link>%s</link></audycja\n>' \
    "$start" "$finish" "$title" "$description" "$programme" "$base/index.html#$anchor"
}

# The slots every day has unless a day's own slot covers their start.
everyday_slots() {
  cat <<'EOF'
00:00:00|06:00:00|Nocne Granie|Muzyka na noc, bez słów.|1|nocne-granie
06:00:00|09:00:00|Poranek z Wiatrem|Muzyka, pogoda i wiadomości na dobry początek dnia.|2|poranek
12:00:00|12:15:00|Serwis Południowy|Wiadomości z kraju i ze świata.|3|serwis
22:00:00|23:59:59|Nocne Granie|Muzyka na noc, bez słów.|1|nocne-granie
EOF
}

# A day's own slots by day number (0 = Sunday).
own_slots() {
  local day=$1
  echo "09:00:00|12:00:00|Muzyczne Przedpołudnie|Przeboje na spokojne przedpołudnie.|4|przedpoludnie"
  echo "12:15:00|17:00:00|Popołudnie z Zefiradą|Muzyka i rozmowy na drogę do domu.|7|popoludnie"
  if ((day == 0 || day == 6)); then
    echo "17:00:00|22:00:00|Wieczór Słuchaczy — wydanie weekendowe|Słuchacze wybierają muzykę i zabierają głos.|8|wieczor"
  else
    echo "17:00:00|19:00:00|Lista Przebojów Zefirady|Notowanie najchętniej słuchanych nagrań tygodnia.|9|lista"
    echo "19:00:00|22:00:00|Wieczór Słuchaczy|Słuchacze wybierają muzykę i zabierają głos.|8|wieczor"
  fi
}

# Live programmes a few minutes from now, so that reminders and the
# now/next labels have something close to show. Lines: day|slot.
live_slots() {
  local now minute start end programme title anchor finish start_day end_day start_time n=0
  printf -v now '%(%s)T' -1
  for minute in $live_minutes; do
    [[ $minute =~ ^[0-9]+$ ]] || die "ETEROFON_STATION_LIVE_MINUTES: '$minute' is not a number of minutes"
    start=$((now + minute * 60))
    end=$((start + 300))
    # Two programmes take turns: one programme is reminded of only once in a row.
    if ((n % 2 == 0)); then
      programme=5 title="Rozmowy przy Mikrofonie" anchor=rozmowy
    else
      programme=6 title="Wiatr w Słuchawkach" anchor=wiatr
    fi
    n=$((n + 1))
    printf -v start_day '%(%w)T' "$start"
    printf -v end_day '%(%w)T' "$end"
    printf -v start_time '%(%H:%M:00)T' "$start"
    if [[ $start_day == "$end_day" ]]; then
      printf -v finish '%(%H:%M:00)T' "$end"
    else
      finish=23:59:59
    fi
    echo "$start_day|$start_time|$finish|$title (na żywo)|Audycja na żywo, zaczyna się $minute min po starcie stacji.|$programme|$anchor"
  done
}

schedule_days() {
  local live day d line start slots
  local -A taken
  live=$(live_slots)
  for day in 0 1 2 3 4 5 6; do
    taken=()
    slots=()
    while IFS='|' read -r d line; do
      [[ $d == "$day" ]] || continue
      slots+=("$line")
      taken[${line%%|*}]=1
    done <<<"$live"
    while IFS= read -r line; do
      start=${line%%|*}
      [[ -n ${taken[$start]:-} ]] || slots+=("$line")
    done < <(own_slots "$day")
    printf '<dzien nr="%s"\n>' "$day"
    while IFS= read -r line; do
      slot_xml "$line"
    done < <(printf '%s\n' "${slots[@]}" | LC_ALL=C sort -t'|' -k1,1)
    printf '</dzien\n>'
  done
  printf '<codziennie\n>'
  while IFS= read -r line; do
    slot_xml "$line"
  done < <(everyday_slots)
  printf '</codziennie\n>'
}

# Today's slots for the schedule modes, relative to now (lines as slot_xml's).
today_slots() {
  local mode=$1 arg=$2 now=$3 today=$4 start end start_time finish t
  case $mode in
    live)
      if ! [[ $arg =~ ^[0-9]+$ ]] || ((arg <= 0)); then die "schedule live: '$arg' is not a positive number of seconds"; fi
      start=$((now + arg))
      end=$((start + 300))
      [[ $(printf '%(%w)T' "$start") == "$today" ]] || die "schedule live: the start would fall on another day"
      printf -v start_time '%(%H:%M:%S)T' "$start"
      echo "00:00:00|$start_time|Przed audycją|Muzyka przed audycją na żywo.|6|wiatr"
      if [[ $(printf '%(%w)T' "$end") == "$today" ]]; then
        printf -v finish '%(%H:%M:%S)T' "$end"
        echo "$start_time|$finish|Rozmowy przy Mikrofonie (na żywo)|Audycja na żywo za $arg s.|5|rozmowy"
        echo "$finish|23:59:59|Nocne Granie|Muzyka na noc, bez słów.|1|nocne-granie"
      else
        echo "$start_time|23:59:59|Rozmowy przy Mikrofonie (na żywo)|Audycja na żywo za $arg s.|5|rozmowy"
      fi
      ;;
    now)
      t=$((now - 60))
      [[ $(printf '%(%w)T' "$t") == "$today" ]] || t=$now
      printf -v start_time '%(%H:%M:%S)T' "$t"
      [[ $start_time == 00:00:00 ]] || echo "00:00:00|$start_time|Nocne Granie|Muzyka na noc, bez słów.|1|nocne-granie"
      echo "$start_time|23:59:59|Popołudnie z Zefiradą|Muzyka i rozmowy aż do północy.|7|popoludnie"
      ;;
  esac
}

# The schedule for `webroot.sh schedule`: today from today_slots, tomorrow
# starting at midnight, the other days as usual, no every-day slots.
special_days() {
  local mode=$1 arg=$2 now today tomorrow day line
  printf -v now '%(%s)T' -1
  printf -v today '%(%w)T' "$now"
  tomorrow=$(((today + 1) % 7))
  for day in 0 1 2 3 4 5 6; do
    printf '<dzien nr="%s"\n>' "$day"
    {
      if ((day == today)); then
        today_slots "$mode" "$arg" "$now" "$today"
      else
        ((day == tomorrow)) && echo "00:00:00|09:00:00|Po północy: Nocne Granie|Muzyka na noc, bez słów.|1|nocne-granie"
        own_slots "$day"
      fi
    } | while IFS= read -r line; do slot_xml "$line"; done
    printf '</dzien\n>'
  done
  printf '<codziennie\n></codziennie\n>'
}

render_schedule() {
  local mode=$1 arg=${2:-} version=$schedule_version days
  case $mode in
    normal) days=$(schedule_days) ;;
    live | now) days=$(special_days "$mode" "$arg") ;;
    version)
      [[ -n $arg ]] || die "schedule version: which version?"
      version=$arg
      days=$(schedule_days)
      ;;
    broken)
      days=$(schedule_days)
      render "$templates/ramowka.xml.in" "$www/ramowka.xml.full" \
        "BASE=$base" "SCHEDULE_VERSION=$version" "DAYS=$days"
      head -c 2000 "$www/ramowka.xml.full" >"$www/ramowka.xml.new"
      rm -f "$www/ramowka.xml.full"
      chmod 644 "$www/ramowka.xml.new"
      mv -f "$www/ramowka.xml.new" "$www/ramowka.xml"
      return
      ;;
    *) die "schedule: unknown mode '$mode' (normal, live N, now, version V, broken)" ;;
  esac
  render "$templates/ramowka.xml.in" "$www/ramowka.xml" \
    "BASE=$base" "SCHEDULE_VERSION=$version" "DAYS=$days"
}

# The feed's newest item: its number and guid, kept in <dir>/podcast.state.
# The guid is a decimal number that only grows: the current time in seconds,
# or one more than the last guid when that is larger.
next_episode() {
  local state=$dir/podcast.state episode=0 guid=0 now
  [[ -f $state ]] && read -r episode guid <"$state"
  printf -v now '%(%s)T' -1
  episode=$((episode + 1))
  guid=$((guid + 1 > now ? guid + 1 : now))
  echo "$episode $guid" >"$state"
}

render_feed() {
  local episode guid date
  read -r episode guid <"$dir/podcast.state"
  date=$(LC_ALL=C date -R)
  render "$templates/podcast.xml.in" "$www/podcast.xml" \
    "BASE=$base" "EPISODE=$episode" "GUID=$guid" "DATE=$date"
  render "$templates/index.html.in" "$www/index.html" \
    "BASE=$base" "EPISODE=$episode"
  echo "$guid"
}

render_all() {
  local version installer days
  version=$(project_version)
  days=$(schedule_days)
  installer=eterofon-$version-instalator.bin
  render "$templates/mime.types.in" "$dir/mime.types" "SERVICE_EXT=${version##*.}/xml"
  render "$templates/zefirada.pls.in" "$www/zefirada.pls" "BASE=$base"
  render "$templates/serwis.xml.in" "$www/serwis/$version/xml" \
    "BASE=$base" "VERSION=$version" "INSTALLER=$installer"
  render "$templates/ramowka.xml.in" "$www/ramowka.xml" \
    "BASE=$base" "SCHEDULE_VERSION=$schedule_version" "DAYS=$days"
  printf 'OK\n' >"$www/serwis/powiadomienie.txt"
  chmod 644 "$www/serwis/powiadomienie.txt"
  render "$templates/czat.html.in" "$www/czat.html" "BASE=$base"
  render "$templates/eterofon.html.in" "$www/eterofon.html" \
    "BASE=$base" "VERSION=$version" "INSTALLER=$installer"
  mkdir -p "$www/pobierz"
  printf 'Stacja pokazowa nie publikuje instalatora Eterofonu %s.\n' "$version" >"$www/pobierz/$installer"
  chmod 644 "$www/pobierz/$installer"
  publish_screenshots
  next_episode
  render_feed >/dev/null
}

# The program's screenshots (docs/*.png), where its metainfo points by default.
publish_screenshots() {
  local shot target
  mkdir -p "$www/zrzuty"
  for shot in "$here"/../docs/*.png; do
    target=$www/zrzuty/$(basename "$shot")
    cp "$shot" "$target.new"
    chmod 644 "$target.new"
    mv -f "$target.new" "$target"
  done
}

# The service offers the next version (the last number plus one) with an
# installer of the given kind, made from the build.
offer_update() {
  local kind=$1 version newer installer build made size
  build=$(realpath -m -- "${ETEROFON_BUILD_DIR:-$here/../build}")
  version=$(project_version)
  newer=${version%.*}.$((${version##*.} + 1))
  installer=eterofon-$newer-instalator.bin
  made=$dir/oferta.bin
  if [[ $kind == none ]]; then
    render "$templates/serwis.xml.in" "$www/serwis/$version/xml" \
      "BASE=$base" "VERSION=$version" "INSTALLER=eterofon-$version-instalator.bin"
    echo "none"
    return
  fi
  local key=$build/installer-key/installer-secret.key
  [[ -f $key ]] || die "no installer key in $build (build the program first)"
  case $kind in
    signed | unsigned | tampered)
      "$here/../tools/installer/make-installer.sh" "$build/bin" "$newer" "$key" "$made" ;;
    wrong-version)
      "$here/../tools/installer/make-installer.sh" "$build/bin" "$newer" "$key" "$made" "$version" ;;
    *) die "unknown installer kind '$kind'" ;;
  esac
  size=$(stat -c %s "$made")
  case $kind in
    # The trailer: tag (8), version, its length (1), signature (64).
    unsigned) truncate -s $((size - 8 - ${#newer} - 1 - 64)) "$made" ;;
    tampered) printf 'X' | dd of="$made" bs=1 seek=$((size / 2)) conv=notrunc status=none ;;
  esac
  mkdir -p "$www/pobierz"
  chmod 644 "$made"
  mv -f "$made" "$www/pobierz/$installer"
  render "$templates/serwis.xml.in" "$www/serwis/$version/xml" \
    "BASE=$base" "VERSION=$newer" "INSTALLER=$installer"
  echo "$newer ($kind)"
}

[[ ${1:-} == version ]] && { project_version; exit 0; }
[[ $# -eq 3 || ($# -eq 4 && $1 == offer-update) || ($# -ge 4 && $1 == schedule) ]] ||
  die "usage: webroot.sh all|new-episode|offer-update <station dir> <port> [kind] | schedule <station dir> <port> MODE [ARG] | version"
command=$1 dir=$2 port=$3
www=$dir/www
base=http://127.0.0.1:$port
umask 022
mkdir -p "$www"
case $command in
  all) render_all ;;
  new-episode)
    [[ -f $dir/podcast.state ]] || die "no feed in $dir yet"
    next_episode
    render_feed
    ;;
  offer-update) offer_update "${4:-signed}" ;;
  schedule) render_schedule "$4" "${5:-}" ;;
  *) die "unknown command '$command'" ;;
esac
