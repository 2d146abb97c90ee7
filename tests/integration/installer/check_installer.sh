#!/usr/bin/env bash
# The self-extracting installer, made by make-installer.sh around a stand-in
# program, run by a listener (not root) against real folders:
# - its archive is packed with owner and group 0, whoever makes it;
# - the program's folder not writable by the listener (installed for the
#   whole system), and a full file system (a small tmpfs): "/sprawdz" and
#   "/a" end with status 1, the running program keeps running, the folder is
#   as it was and nothing is left behind;
# - a folder of the listener's own: "/sprawdz" changes nothing; "/a" ends
#   the running program, puts the new files in place, owned by the listener,
#   and starts the new program with "/a".
#
#   check_installer.sh <stand-in program> <signer> <tools/installer folder>
set -euo pipefail
standin=$1 signer=$2 tools=$3

if [[ $(id -u) -ne 0 ]]; then
  echo "check_installer: skipped: needs root (a listener of its own, a tmpfs)"
  exit 77
fi
# A mount namespace of its own for the tmpfs.
if [[ -z ${CHECK_INSTALLER_NS:-} ]]; then
  if ! unshare --mount --propagation private true 2>/dev/null; then
    echo "check_installer: skipped: no mount namespace"
    exit 77
  fi
  exec unshare --mount --propagation private env CHECK_INSTALLER_NS=1 bash "$0" "$@"
fi

listener_uid=$(id -u nobody) listener_gid=$(id -g nobody)
as_listener() { setpriv --reuid="$listener_uid" --regid="$listener_gid" --clear-groups -- "$@"; }

work=$(mktemp -d)
chmod 755 "$work"
running=
cleanup() {
  if [[ -n $running ]]; then kill -KILL "$running" 2>/dev/null || true; fi
  umount "$work/full" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "check_installer: FAIL: $*" >&2
  failures=$((failures + 1))
}
wait_until() {
  local _
  for _ in $(seq 200); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

# ---- The installer, made by the listener (not root) as a developer would:
# the stand-in, a sound that does not compress, a skin ----
mkdir -p "$work/bin/skins" "$work/made"
cp "$standin" "$work/bin/eterofon"
head -c 262144 /dev/urandom >"$work/bin/na_zywo.mp3"
echo 'QWidget { color: white; }' >"$work/bin/skins/nowa.qss"
chown -R "$listener_uid:$listener_gid" "$work/bin" "$work/made"
as_listener "$signer" keygen "$work/made/key"
installer=$work/made/instalator.run
as_listener env ETEROFON_SIGNER="$signer" \
  "$tools/make-installer.sh" "$work/bin" 2.0.0.0 "$work/made/key/installer-secret.key" "$installer"
mkdir -m 777 "$work/log"

number() { head -c 4096 "$installer" | sed -n "s/^$1=\$((\\(.*\\)))\$/\\1/p" | tr -d ' '; }
offset=$(number archive_offset) bytes=$(number archive_bytes)
owners=$(tail -c +"$((offset + 1))" "$installer" | head -c "$bytes" | tar -tvzf - --numeric-owner | awk '{ print $2 }' | sort -u)
[[ $owners == 0/0 ]] || fail "the archive's entries belong to $owners, not 0/0"

# An older installation in <folder>, owned by <owner>.
old_install() {
  mkdir -p "$1/skins"
  echo stara >"$1/eterofon"
  echo stara >"$1/skins/nowa.qss"
  echo moja >"$1/skins/moja.qss"
  chown -R "$2" "$1"
}
# Every file under a folder: path, owner, mode and content.
snapshot() {
  (cd "$1" && find . -printf '%p %u %m\n' -type f -exec md5sum {} + | sort)
}
# The running program: its own process, so that $! is its pid.
start_program() {
  setpriv --reuid="$listener_uid" --regid="$listener_gid" --clear-groups -- sleep 600 &
  running=$!
}
# run_installer <folder> <parameter>: the listener runs the installer; prints its status.
run_installer() {
  local status=0
  as_listener env ETEROFON_DIR="$1" ETEROFON_PID="$running" STANDIN_LOG="$work/log/ran" \
    "$installer" "$2" 2>>"$work/installer.err" || status=$?
  echo "$status"
}

# refused <name> <folder>: both steps refuse, the program runs on, nothing changes.
refused() {
  local name=$1 folder=$2 before parameter status
  before=$(snapshot "$folder")
  start_program
  for parameter in /sprawdz /a; do
    status=$(run_installer "$folder" "$parameter")
    [[ $status == 1 ]] || fail "$name, $parameter: status $status, not 1"
    kill -0 "$running" 2>/dev/null || fail "$name, $parameter: the running program was ended"
  done
  [[ $(snapshot "$folder") == "$before" ]] || fail "$name: the folder changed:"$'\n'"$(snapshot "$folder")"
  [[ ! -e $work/log/ran ]] || fail "$name: a program was started"
  kill -KILL "$running" 2>/dev/null || true
  wait "$running" 2>/dev/null || true
  running=
}

# ---- Installed for the whole system: the listener cannot write there ----
old_install "$work/usr/lib/eterofon" root:root
refused "system folder" "$work/usr/lib/eterofon"

# ---- A full file system ----
mkdir "$work/full"
mount -t tmpfs -o size=192k,mode=755 tmpfs "$work/full"
old_install "$work/full/eterofon" "$listener_uid:$listener_gid"
chown "$listener_uid:$listener_gid" "$work/full"
refused "full disk" "$work/full/eterofon"
umount "$work/full"

# ---- A folder of the listener's own ----
own=$work/home/.local/lib/eterofon
old_install "$own" "$listener_uid:$listener_gid"
before=$(snapshot "$own")
start_program
status=$(run_installer "$own" /sprawdz)
[[ $status == 0 ]] || fail "own folder, /sprawdz: status $status"
[[ $(snapshot "$own") == "$before" ]] || fail "own folder, /sprawdz: the folder changed"
kill -0 "$running" 2>/dev/null || fail "own folder, /sprawdz: the running program was ended"
status=$(run_installer "$own" /a)
[[ $status == 0 ]] || fail "own folder, /a: status $status"
ended() { ! kill -0 "$running" 2>/dev/null; }
wait_until ended || fail "own folder, /a: the running program still runs"
wait "$running" 2>/dev/null || true
running=
wait_until test -s "$work/log/ran" || fail "own folder, /a: the new program was not started"
[[ $(cat "$work/log/ran" 2>/dev/null) == /a ]] || fail "own folder, /a: the new program got '$(cat "$work/log/ran")'"
cmp -s "$own/na_zywo.mp3" "$work/bin/na_zywo.mp3" || fail "own folder, /a: the sound was not installed"
cmp -s "$own/skins/nowa.qss" "$work/bin/skins/nowa.qss" || fail "own folder, /a: the skin was not replaced"
[[ $(cat "$own/skins/moja.qss") == moja ]] || fail "own folder, /a: the listener's own skin changed"
readelf -n "$own/eterofon" | grep -q '02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00' ||
  fail "own folder, /a: the installed program does not carry 2.0.0.0"
strangers=$(find "$own" ! -user "$listener_uid" -printf '%p %u\n')
[[ -z $strangers ]] || fail "own folder, /a: not the listener's: $strangers"
leftovers=$(find "$own" -name '.eterofon-instalacja.*')
[[ -z $leftovers ]] || fail "own folder, /a: left behind: $leftovers"

if ((failures > 0)); then
  sed 's/^/installer: /' "$work/installer.err" >&2
  exit 1
fi
echo "check_installer: packed as 0/0; refused in a system folder and on a full disk with the program left running; installed in the listener's folder"
