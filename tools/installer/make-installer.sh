#!/usr/bin/env bash
# Makes the signed self-extracting installer of the built program.
#
#   make-installer.sh <bin folder> <version> <secret key> <output> [trailer version]
#
# The archive holds the program and the files beside it (sounds, skins,
# texts), never the tests. The packed program carries <version> in its
# version note; the trailer is signed for [trailer version] (default
# <version>). The signer is taken from ETEROFON_SIGNER or beside the bin
# folder (../tools/eterofon-signer).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
die() { echo "make-installer: $*" >&2; exit 1; }
[[ $# -ge 4 && $# -le 5 ]] || die "usage: make-installer.sh <bin folder> <version> <secret key> <output> [trailer version]"
bin=$(realpath -- "$1") version=$2 secret=$3 output=$4 signed_version=${5:-$2}
signer=${ETEROFON_SIGNER:-$bin/../tools/eterofon-signer}
[[ -x $bin/eterofon ]] || die "no program in $bin"
[[ -x $signer ]] || die "no signer at $signer"
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]] || die "version '$version' is not four numbers"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/files"
cp -a "$bin/eterofon" "$work/files/"
for extra in "$bin"/*.mp3 "$bin"/*.txt "$bin"/eterionadmin "$bin"/skins; do
  [[ -e $extra ]] && cp -a "$extra" "$work/files/"
done

# The version note: its header and name stay, its four numbers change.
note=.note.eterofon.version
objcopy -O binary --only-section="$note" "$work/files/eterofon" "$work/note"
size=$(stat -c %s "$work/note")
((size >= 16)) || die "the program has no version note"
head -c $((size - 16)) "$work/note" >"$work/note.new"
IFS=. read -r a b c d <<<"$version"
for n in "$a" "$b" "$c" "$d"; do
  for byte in $((n & 255)) $((n >> 8 & 255)) $((n >> 16 & 255)) $((n >> 24 & 255)); do
    printf '%b' "$(printf '\\0%03o' "$byte")"
  done
done >>"$work/note.new"
objcopy --update-section "$note=$work/note.new" "$work/files/eterofon"

# Owned by no one in particular: the installer unpacks as the listener.
tar -C "$work/files" --owner=0 --group=0 --numeric-owner -czf "$work/archive.tar.gz" .
bytes=$(stat -c %s "$work/archive.tar.gz")
# The stub with fixed-width numbers (padded with blanks, which arithmetic
# ignores), so its own length does not move.
render_stub() {
  sed -e "s/111111111111/$(printf '%12d' "$1")/" -e "s/222222222222/$(printf '%12d' "$bytes")/" "$here/stub.sh"
}
offset=$(render_stub 0 | wc -c)
render_stub "$offset" >"$work/payload"
cat "$work/archive.tar.gz" >>"$work/payload"
"$signer" sign "$secret" "$work/payload" "$signed_version" "$output"
