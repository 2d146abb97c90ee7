#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz/targets.txt with clang (ASan and
# UBSan) and runs each for a bounded time on its seed corpus.
#   tests/fuzz/run.sh [SECONDS [NAME...]]   (default 300 s, every target)
# ETEROFON_FUZZ_DIR: where the build, the growing corpora and any crash-*
# files go (default build-fuzz/ at the top). Exit status 77: no clang.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
out=${ETEROFON_FUZZ_DIR:-$top/build-fuzz}
seconds=${1:-300}
shift || true
[[ $seconds =~ ^[0-9]+$ ]] || { echo "fuzz: '$seconds' is not a number of seconds" >&2; exit 2; }
command -v clang++ >/dev/null || { echo "fuzz: clang++ is not installed" >&2; exit 77; }

declare -A sources=() modules=()
while read -r name rest; do
  [[ -z $name || $name == \#* ]] && continue
  for word in $rest; do
    if [[ $word == *.cpp ]]; then sources[$name]+=" $word"; else modules[$name]+=" $word"; fi
  done
  sources[$name]+=""
done <"$top/tests/fuzz/targets.txt"

# A target without its line in the table would silently never run.
for file in "$top"/tests/fuzz/fuzz_*.cpp; do
  name=$(basename "$file" .cpp)
  name=${name#fuzz_}
  [[ -v "sources[$name]" ]] || { echo "fuzz: $file has no line in tests/fuzz/targets.txt" >&2; exit 2; }
done
names=("$@")
((${#names[@]})) || mapfile -t names < <(printf '%s\n' "${!sources[@]}" | sort)

cxx=(clang++)
command -v ccache >/dev/null && cxx=(ccache clang++)
flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -fPIC -DQT_NO_KEYWORDS
  "-fsanitize=address,undefined" -fno-sanitize-recover=undefined -I"$top/src")
mkdir -p "$out"
failed=0
for name in "${names[@]}"; do
  [[ -v "sources[$name]" ]] || { echo "fuzz: no target '$name'" >&2; exit 2; }
  read -ra mods <<<"${modules[$name]:-}"
  read -ra srcs <<<"${sources[$name]}"
  cflags=() libs=()
  if ((${#mods[@]})); then
    read -ra cflags < <(pkg-config --cflags "${mods[@]}")
    read -ra libs < <(pkg-config --libs "${mods[@]}")
  fi
  objects=()
  for src in "$top/tests/fuzz/fuzz_$name.cpp" "${srcs[@]}"; do
    [[ $src == /* ]] || src=$top/$src
    obj=$out/obj/$name/$(basename "$src" .cpp).o
    mkdir -p "$(dirname "$obj")"
    "${cxx[@]}" "${flags[@]}" -fsanitize=fuzzer-no-link "${cflags[@]}" -c "$src" -o "$obj"
    objects+=("$obj")
  done
  clang++ "${flags[@]}" -fsanitize=fuzzer "${objects[@]}" "${libs[@]}" -o "$out/fuzz_$name"
  mkdir -p "$out/corpus/$name"
  cp -n "$top/tests/fuzz/corpus/$name/"* "$out/corpus/$name/" 2>/dev/null || true
  echo "fuzz: $name for $seconds s"
  if ! "$out/fuzz_$name" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$out/$name-" -print_final_stats=1 "$out/corpus/$name" >"$out/$name.log" 2>&1; then
    echo "fuzz: $name failed; see $out/$name.log and $out/$name-*" >&2
    tail -n 40 "$out/$name.log" >&2
    failed=1
  fi
done
exit "$failed"
