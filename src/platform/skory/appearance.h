#pragma once
// Puts a skin's standard-widget colours and style sheet on the whole
// program. Main thread only.

#include "platform/skory/skin.h"

namespace skory {

// The skin's palette goes to the application (or, for a skin that leaves
// the windows alone, the desktop's palette does, and the skin's colours go
// to the menus and tool tips only). The style sheet is set only when it
// changed or has rules of its own: setting one re-polishes every widget of
// the program, so a skin of colours alone changes hue and saturation
// through the palette without touching it.
void applyToProgram(const Skin& skin);

}  // namespace skory
