#pragma once
// Skins by name: the built-in dark skin, and the skins in a folder, one Qt
// style sheet "<name>.qss" each. A skin file may give the colours of our
// own drawing in a comment of its own, one "key: #rrggbb;" each:
//
//   /* eterofon-skin
//      window: #242424; titleBar: #181818; titleText: #dcdcdc;
//      titleButton: #aaaaaa; buttonHover: #3c3c3c; closeHover: #c42b1c;
//      accent: #fdd920; frame: #464646;
//   */
//
// Missing keys keep the built-in skin's colours.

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
