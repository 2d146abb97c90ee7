#!/bin/sh
# Eterofon's self-extracting installer.
#
#   /sprawdz  unpacks the new files beside the program and removes them
#             again: status 0 only when they can be installed there (the
#             folder writable, room for them, the archive whole). The
#             program runs this first and waits for it.
#   /a        the same check first: when it fails, the running program is
#             left alone and the status is 1. Otherwise it ends that program
#             through its normal exit (SIGTERM: it saves), renames the new
#             files over the old ones and starts the new program with "/a".
#
# ETEROFON_PID             the running program (set by the program)
# ETEROFON_DIR             its folder (set by the program)
# ETEROFON_INSTALL_PREFIX  install here instead (and start the program there)
set -eu
archive_offset=$((111111111111))
archive_bytes=$((222222222222))
self=$(readlink -f "$0")
mode=${1:-}
prefix=${ETEROFON_INSTALL_PREFIX:-${ETEROFON_DIR:-}}
staged=

cannot() {
  echo "eterofon installer: $*" >&2
  exit 1
}
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  if [ -n "$staged" ]; then rm -rf "$staged"; fi
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

[ -n "$prefix" ] || cannot "no folder to install into (ETEROFON_INSTALL_PREFIX)"

# Everything that can fail happens here, before the program is ended: the
# new files are unpacked inside the target folder (so on its file system,
# and a rename puts each in place), and every place they go must take them.
mkdir -p "$prefix" 2>/dev/null || cannot "cannot create $prefix"
staged=$(mktemp -d "$prefix/.eterofon-instalacja.XXXXXX" 2>/dev/null) || cannot "$prefix is not writable"
tail -c +"$((archive_offset + 1))" "$self" | head -c "$archive_bytes" |
  tar -xzf - --no-same-owner -C "$staged" || cannot "cannot unpack into $prefix (is the disk full?)"
[ -x "$staged/eterofon" ] || cannot "the archive holds no program"
# Reads the lists from files, not pipes, so that a refusal ends this shell.
(cd "$staged" && find . -mindepth 1 -type d) >"$staged/.katalogi"
(cd "$staged" && find . ! -type d ! -name .katalogi ! -name .pliki) >"$staged/.pliki"
while IFS= read -r d; do
  if [ -e "$prefix/$d" ] && { [ ! -d "$prefix/$d" ] || [ ! -w "$prefix/$d" ]; }; then
    cannot "$prefix/$d is not a writable folder"
  fi
done <"$staged/.katalogi"
while IFS= read -r f; do
  [ ! -d "$prefix/$f" ] || cannot "$prefix/$f is a folder"
done <"$staged/.pliki"
[ "$mode" != /sprawdz ] || exit 0

# The program must be gone before its files are replaced and its single
# instance lock is free for the new one.
pid=${ETEROFON_PID:-}
case $pid in *[!0-9]*) pid= ;; esac
if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
  kill -TERM "$pid" 2>/dev/null || true
  tries=0
  while kill -0 "$pid" 2>/dev/null && [ "$tries" -lt 300 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
fi

# Each file is renamed over the old one: a file is never half written.
while IFS= read -r d; do mkdir -p "$prefix/$d"; done <"$staged/.katalogi"
while IFS= read -r f; do mv -f "$staged/$f" "$prefix/$f"; done <"$staged/.pliki"

if [ "$mode" = /a ]; then
  setsid "$prefix/eterofon" /a </dev/null >/dev/null 2>&1 &
else
  setsid "$prefix/eterofon" </dev/null >/dev/null 2>&1 &
fi
exit 0
