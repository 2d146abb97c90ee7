#!/usr/bin/env bash
# Configures and builds into build/ (or $ETEROFON_BUILD_DIR). Extra arguments
# go to CMake's configure step, e.g. -DETEROFON_WERROR=ON.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ETEROFON_BUILD_DIR:-$top/build}
if [[ ! -f "$build/CMakeCache.txt" || $# -gt 0 ]]; then
  cmake -S "$top" -B "$build" -G Ninja "$@"
fi
cmake --build "$build" --parallel "$(nproc)"
