#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan and UBSan) and runs each.
# Not part of the main build or CI.
#   tests/fuzz/run.sh [SECONDS] [TARGET...]   (default 300 s; icy feed service schedule)
#     icy      the HTTP/ICY parsing           corpus: tests/fuzz/corpus/*.txt
#     feed     the podcast feed scan          corpus: tests/fuzz/corpus/feed/
#     service  the service document, the offer corpus: tests/fuzz/corpus/service/
#     schedule the schedule document           corpus: tests/fuzz/corpus/schedule/
# Crashes are written to build-fuzz/ as crash-*; each corpus grows in
# build-fuzz/corpus-<target>.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
out=$top/build-fuzz
seconds=${1:-300}
shift || true
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(icy feed service schedule)
flags=(-std=c++20 -O1 -g -fPIC '-fsanitize=fuzzer,address,undefined' -fno-sanitize-recover=undefined -I"$top/src")
mkdir -p "$out"

build() {
  case $1 in
    icy)
      cp -n "$top"/tests/fuzz/corpus/*.txt "$out/corpus-icy/" 2>/dev/null || true
      clang++ "${flags[@]}" -I"$top/src/platform/audio" \
        "$top/tests/fuzz/fuzz_icy.cpp" "$top/src/platform/audio/icyprotocol.cpp" -o "$out/fuzz_icy" ;;
    feed)
      cp -n "$top"/tests/fuzz/corpus/feed/* "$out/corpus-feed/" 2>/dev/null || true
      # shellcheck disable=SC2046
      clang++ "${flags[@]}" $(pkg-config --cflags Qt6Core re2) \
        "$top/tests/fuzz/fuzz_feed.cpp" "$top/src/feeds/feeditem.cpp" \
        $(pkg-config --libs Qt6Core re2) -o "$out/fuzz_feed" ;;
    service)
      cp -n "$top"/tests/fuzz/corpus/service/* "$out/corpus-service/" 2>/dev/null || true
      # shellcheck disable=SC2046
      clang++ "${flags[@]}" $(pkg-config --cflags Qt6Core Qt6Xml) \
        "$top/tests/fuzz/fuzz_service.cpp" "$top/src/feeds/updateoffer.cpp" "$top/src/core/servicedocument.cpp" \
        $(pkg-config --libs Qt6Core Qt6Xml) -o "$out/fuzz_service" ;;
    schedule)
      cp -n "$top"/tests/fuzz/corpus/schedule/* "$out/corpus-schedule/" 2>/dev/null || true
      # shellcheck disable=SC2046
      clang++ "${flags[@]}" $(pkg-config --cflags Qt6Core) \
        "$top/tests/fuzz/fuzz_schedule.cpp" "$top"/src/schedule/{xmltree,timeofday,wczytajramowke}.cpp \
        $(pkg-config --libs Qt6Core) -o "$out/fuzz_schedule" ;;
    *) echo "unknown target $1" >&2; exit 2 ;;
  esac
}

for target in "${targets[@]}"; do
  mkdir -p "$out/corpus-$target"
  build "$target"
  (cd "$out" && "./fuzz_$target" -max_total_time="$seconds" -max_len=65536 -print_final_stats=1 "corpus-$target")
done
