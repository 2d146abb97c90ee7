#!/usr/bin/env bash
# Checks that the sources follow .clang-format and that the shell scripts
# pass shellcheck. Changes nothing; prints what is off and fails. To fix the
# format: clang-format -i on the files it names.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

# The tracked files when this is a git checkout, else every file on disk.
list() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -- "$@"
  else
    local pattern
    for pattern in "$@"; do
      find "${pattern%%/*}" -type f -path "$pattern"
    done
  fi
}

mapfile -t sources < <(list 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
  'tools/*.cpp' 'tools/*.h' 'station/*.cpp' 'station/*.h')
mapfile -t scripts < <(list 'scripts/*.sh' 'station/*.sh' 'bench/*.sh' 'tests/*.sh')

status=0
clang-format --dry-run -Werror "${sources[@]}" || status=1
shellcheck "${scripts[@]}" || status=1
if ((status == 0)); then
  echo "checkformat: ${#sources[@]} sources and ${#scripts[@]} scripts in order"
fi
exit "$status"
