#!/usr/bin/env bash
# Checks that includes follow the layers (docs/CONTRIBUTING.md): platform
# layers include nothing of the program's modules, the modules below the
# windows include no window code, the windows never reach the audio engine,
# and only core reaches the settings store beneath core/settings.h; of the
# windows only ui/offthread reaches the display. Prints each include against
# the rules and fails if there is one.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top/src"

# forbid <folder> <pattern of included paths> <why> [sub-folder left out]
status=0
forbid() {
  local folder=$1 pattern=$2 why=$3 except=${4:-} found
  [[ -d $folder ]] || return 0
  found=$(grep -rnE --include='*.cpp' --include='*.h' ${except:+--exclude-dir="$except"} \
    "^#include \"($pattern)" "$folder" || true)
  if [[ -n $found ]]; then
    printf '%s\n' "$found" | sed "s|\$|   <- $why|"
    status=1
  fi
}

modules='core/|playback/|schedule/|feeds/'
forbid platform "$modules|ui/|app/" "a platform layer calls no module"
for module in core playback schedule feeds; do
  forbid "$module" "ui/|app/" "no window code below ui"
done
forbid ui "platform/audio/" "the windows reach sound through the player"
forbid ui "app/" "nothing includes the entry point"
for module in playback schedule feeds ui app; do
  forbid "$module" 'core/rejestr\.h' "settings are read and written through core/settings.h"
done
forbid ui "platform/display/" "only ui/offthread draws off the main thread" offthread

if ((status == 0)); then
  echo "checklayers: every include follows the layers"
fi
exit "$status"
