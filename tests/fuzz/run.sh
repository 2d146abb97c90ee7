#!/usr/bin/env bash
# Builds a libFuzzer target with clang (ASan and UBSan) and runs it. Not
# part of the main build or CI.
#   tests/fuzz/run.sh [SECONDS]            the HTTP/ICY parsing (default 300 s)
#   tests/fuzz/run.sh schedule [SECONDS]   the schedule document
# Crashes are written to build-fuzz/ as crash-*; the corpus grows in
# build-fuzz/corpus.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
out=$top/build-fuzz
if [ "${1:-}" = schedule ]; then
  seconds=${2:-300}
  mkdir -p "$out/corpus-schedule"
  cp -n "$top"/tests/fuzz/corpus/schedule/* "$out/corpus-schedule/" 2>/dev/null || true
  src=$top/src
  clang++ -std=c++20 -O1 -g -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$src" $(pkg-config --cflags Qt6Core) \
    "$top/tests/fuzz/fuzz_schedule.cpp" "$src"/schedule/{xmltree,timeofday,wczytajramowke}.cpp \
    -o "$out/fuzz_schedule" $(pkg-config --libs Qt6Core)
  cd "$out"
  exec ./fuzz_schedule -max_total_time="$seconds" -max_len=16384 -print_final_stats=1 corpus-schedule
fi
seconds=${1:-300}
mkdir -p "$out/corpus"
cp -n "$top"/tests/fuzz/corpus/* "$out/corpus/" 2>/dev/null || true
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$top/src" -I"$top/src/platform/audio" \
  "$top/tests/fuzz/fuzz_icy.cpp" "$top/src/platform/audio/icyprotocol.cpp" -o "$out/fuzz_icy"
cd "$out"
./fuzz_icy -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 corpus
