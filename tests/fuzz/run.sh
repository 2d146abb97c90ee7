#!/usr/bin/env bash
# Builds the libFuzzer target for the HTTP/ICY parsing with clang (ASan and
# UBSan) and runs it. Not part of the main build or CI.
#   tests/fuzz/run.sh [SECONDS]       (default 300)
# Crashes are written to build-fuzz/ as crash-*; the corpus grows in
# build-fuzz/corpus.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
out=$top/build-fuzz
seconds=${1:-300}
mkdir -p "$out/corpus"
cp -n "$top"/tests/fuzz/corpus/* "$out/corpus/" 2>/dev/null || true
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$top/src" -I"$top/src/platform/audio" \
  "$top/tests/fuzz/fuzz_icy.cpp" "$top/src/platform/audio/icyprotocol.cpp" -o "$out/fuzz_icy"
cd "$out"
./fuzz_icy -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 corpus
