#pragma once
// Skins by name: the built-in dark skin, and the skins in a folder, one Qt
// style sheet "<name>.qss" each. A skin file gives its colours in a comment
// of its own, one "key: #rrggbb;" each:
//
//   /* eterofon-skin
//      window: #242424; titleBar: #181818; titleText: #dcdcdc;
//      titleButton: #aaaaaa; buttonHover: #3c3c3c; closeHover: #c42b1c;
//      accent: #fdd920; frame: #464646;
//      text: #e0e0e0; base: #2b2b2b; button: #3c3c3c; highlight: #464646;
//      highlightedText: #ffffff; disabledText: #707070;
//   */
//
// The first eight colour our own drawing (title bar, frame); the last six
// the standard widgets, through a palette, and any of them makes the skin
// colour the windows too. Missing keys keep the built-in skin's colours.
// Rules after the comment are applied as a style sheet; a skin that needs
// none previews a hue or saturation change far more cheaply, since a new
// palette repaints the program while a new style sheet re-polishes every
// widget in it.

#include "platform/skory/skin.h"

#include <QStringList>

namespace skory {

class SkinLibrary {
public:
  static QString builtInName();
  static Skin builtIn();

  // The built-in skin's name followed by the names of the folder's skins.
  static QStringList available(const QString& folder);

  // The named skin ("x" or "x.qss" for the file "x.qss") shifted by hue and
  // saturation; the built-in skin when the name is empty, unknown (as the
  // settings window's "(domyślna)" is) or its file cannot be read.
  static Skin load(const QString& folder, const QString& name, int hue, int saturation);

  // A skin from a style sheet's text.
  static Skin fromStyleSheet(const QString& name, const QString& sheet);
};

}  // namespace skory
