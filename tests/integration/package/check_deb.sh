#!/usr/bin/env bash
# Makes the Debian package from a build and checks it as a user gets it:
# the control data, the file list, the menu entry and the metainfo valid,
# the icons at their sizes, the package of every linked library among the
# Depends, the version note kept through stripping, and the program, run
# from a throwaway root where the package was unpacked, starting and ending
# cleanly.
#
#   check_deb.sh <build folder> <app id> <program folder under the prefix>
set -euo pipefail
build=$1 app_id=$2 program_dir=$3
work=$(mktemp -d)
app_pid=
cleanup() {
  if [[ -n $app_pid ]]; then kill -KILL "$app_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "check_deb: $*" >&2
  exit 1
}

# ---- The package ----
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack failed"
fi
debs=("$work"/out/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one package, found: ${debs[*]}"
deb=${debs[0]}
echo "check_deb: $(basename "$deb")"
echo "check_deb: Depends: $(dpkg-deb -f "$deb" Depends)"

# ---- Control data ----
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == eterofon ]] || fail "Package is '$(field Package)'"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture is '$(field Architecture)'"
version=$(sed -n 's/^project([a-z]* VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../../CMakeLists.txt")
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', the project's is '$version'"
[[ -n $(field Maintainer) && -n $(field Description) ]] || fail "no Maintainer or Description"
depends=$(field Depends)
[[ -n $depends ]] || fail "no Depends"
# The package names of Depends, alternatives included, one a line.
alternatives=${depends//[,|]/$'\n'}
depend_names=$(sed 's/(.*//; s/:any//; s/^ *//; s/ *$//; /^$/d' <<<"$alternatives")
has_depend() { grep -qxF "$1" <<<"$depend_names"; }
has_depend qt6-qpa-plugins || fail "Depends lacks qt6-qpa-plugins: $depends"

# ---- File list ----
listing=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|')
expect=(
  /usr/bin/eterofon
  "/usr/$program_dir/eterofon" "/usr/$program_dir/eterionadmin"
  "/usr/$program_dir/na_zywo.mp3" "/usr/$program_dir/nowy_rss.mp3"
  "/usr/$program_dir/eterofon.txt" "/usr/$program_dir/historia.txt"
  "/usr/share/applications/$app_id.desktop" "/usr/share/metainfo/$app_id.metainfo.xml"
)
sizes=(16 22 24 32 48 64 128 256)
for size in "${sizes[@]}"; do
  expect+=("/usr/share/icons/hicolor/${size}x$size/apps/$app_id.png")
done
for path in "${expect[@]}"; do
  grep -qxF "$path" <<<"$listing" || fail "the package lacks $path"
done
grep -q "^/usr/$program_dir/skins/.*\.qss$" <<<"$listing" || fail "the package has no skins"
outside=$(grep -v '^/usr/\|^/$' <<<"$listing" || true)
[[ -z $outside ]] || fail "files outside /usr: $outside"
owners=$(dpkg-deb -c "$deb" | awk '{ print $2 }' | sort -u)
[[ $owners == root/root ]] || fail "files not owned by root: $owners"

# ---- Unpacked into a throwaway root ----
root=$work/root
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "the menu entry is not valid"
grep -qx "Icon=$app_id" "$root/usr/share/applications/$app_id.desktop" || fail "the menu entry names another icon"
exec_command=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$root/usr/share/applications/$app_id.desktop")
[[ -x $root/usr/bin/$exec_command ]] || fail "the menu entry runs '$exec_command', which the package lacks"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "the metainfo is not valid"; }
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "the metainfo does not launch the menu entry"
[[ $(grep -c '<screenshot' "$root/usr/share/metainfo/$app_id.metainfo.xml") -ge 3 ]] || fail "the metainfo lacks screenshots"
# The screenshots are where the metainfo says, when their server answers
# (the demo station serves them by default).
mapfile -t shots < <(sed -n 's|.*<image>\(.*\)</image>.*|\1|p' "$root/usr/share/metainfo/$app_id.metainfo.xml")
for url in "${shots[@]}"; do
  code=0
  curl -sf --max-time 20 -o "$work/shot.png" "$url" || code=$?
  if ((code == 7)); then
    echo "check_deb: $url not checked: nothing answers there"
    continue
  fi
  ((code == 0)) || fail "screenshot $url: curl failed ($code)"
  [[ $(identify -format '%m' "$work/shot.png") == PNG ]] || fail "screenshot $url is not a PNG"
done
for size in "${sizes[@]}"; do
  icon=$root/usr/share/icons/hicolor/${size}x$size/apps/$app_id.png
  [[ $(identify -format '%m %wx%h' "$icon") == "PNG ${size}x$size" ]] || fail "$icon is not a ${size}x$size PNG"
done

# Every library the programs link against comes from a package among the
# Depends (dpkg-shlibdeps's work), and is found on this system.
for program in eterofon eterionadmin; do
  binary=$root/usr/$program_dir/$program
  resolved=$(ldd "$binary")
  ! grep -q 'not found' <<<"$resolved" || fail "$program: $(grep 'not found' <<<"$resolved")"
  # (The dynamic loader, listed by ldd under its path, comes with libc6.)
  for library in $(objdump -p "$binary" | awk '$1 == "NEEDED" && $2 !~ /^ld-linux/ { print $2 }'); do
    path=$(awk -v l="$library" '$1 == l { print $3 }' <<<"$resolved")
    owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null || true)
    owner=${owner%%:*}
    [[ -n $owner ]] || fail "$program: no package owns $library ($path)"
    has_depend "$owner" || fail "$program: Depends lacks $owner (for $library): $depends"
  done
done
# FFmpeg is loaded by the audio engine, not the loader: the packages of the
# libraries it opens are among the Depends too.
for library in libavformat libswresample; do
  path=$("$(command -v ldconfig || echo /sbin/ldconfig)" -p | awk -v l="$library.so." 'index($1, l) == 1 && !found { print $NF; found = 1 }')
  [[ -n $path ]] || fail "no $library on this system"
  owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null || dpkg -S "$path" 2>/dev/null || true)
  owner=${owner%%:*}
  [[ -n $owner ]] || fail "no package owns $path"
  has_depend "$owner" || fail "eterofon: Depends lacks $owner (for $library, loaded at run time): $depends"
done
readelf -n "$root/usr/$program_dir/eterofon" | grep -q Eterofon || fail "the version note was stripped"

# The Depends can be met from what apt knows (a simulation, nothing changes).
if command -v apt-get >/dev/null; then
  apt-get -s -q install "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt cannot install it"; }
fi

# ---- The unpacked program runs ----
# Started through the command in bin, offscreen, in a private home, away
# from any desktop session: it comes up (its settings file appears: the
# launch counter) and ends cleanly on SIGTERM, the "Zakończ" path.
home=$work/home
mkdir -p "$home/config" "$home/cache" "$home/state" "$home/tmp"
mkdir -m 700 "$home/runtime"
env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS \
  HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" XDG_STATE_HOME="$home/state" \
  XDG_RUNTIME_DIR="$home/runtime" TMPDIR="$home/tmp" QT_QPA_PLATFORM=offscreen ETEROFON_AUDIO_SINK=null \
  "$root/usr/bin/eterofon" >"$work/app.log" 2>&1 &
app_pid=$!
started=false
for _ in $(seq 300); do
  if compgen -G "$home/config/*.conf" >/dev/null; then
    started=true
    break
  fi
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
$started || { cat "$work/app.log" >&2; fail "the unpacked program did not come up"; }
kill -TERM "$app_pid"
status=0
wait "$app_pid" || status=$?
app_pid=
((status == 0)) || { cat "$work/app.log" >&2; fail "the unpacked program ended with status $status"; }
echo "check_deb: control data, files, menu entry, metainfo, icons, Depends and a start of the unpacked program in order"
