#!/bin/sh
# Eterofon's self-extracting installer. Started with "/a" by the update
# window of the running program, it ends that program through its normal
# exit (SIGTERM: it saves its settings), installs the new files where it
# lives, and starts the new program with "/a".
#
# ETEROFON_PID             the running program (set by the program)
# ETEROFON_DIR             its folder (set by the program)
# ETEROFON_INSTALL_PREFIX  install here instead (and start the program there)
set -eu
archive_offset=$((111111111111))
archive_bytes=$((222222222222))
self=$(readlink -f "$0")
prefix=${ETEROFON_INSTALL_PREFIX:-${ETEROFON_DIR:-}}
if [ -z "$prefix" ]; then
  echo "eterofon installer: no folder to install into (ETEROFON_INSTALL_PREFIX)" >&2
  exit 1
fi
mkdir -p "$prefix"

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

unpacked=$(mktemp -d "$prefix/.eterofon-instalacja.XXXXXX")
trap 'rm -rf "$unpacked"' EXIT
tail -c +"$((archive_offset + 1))" "$self" | head -c "$archive_bytes" | tar -xzf - -C "$unpacked"
# Each file is renamed over the old one: a file is never half written.
(cd "$unpacked" && find . -type d) | while IFS= read -r d; do mkdir -p "$prefix/$d"; done
(cd "$unpacked" && find . ! -type d) | while IFS= read -r f; do mv -f "$unpacked/$f" "$prefix/$f"; done

if [ "${1:-}" = "/a" ]; then
  setsid "$prefix/eterofon" /a </dev/null >/dev/null 2>&1 &
else
  setsid "$prefix/eterofon" </dev/null >/dev/null 2>&1 &
fi
exit 0
