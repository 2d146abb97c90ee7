#pragma once
// A skin: the colours our own drawing uses (title bar, window, frame) and a
// Qt style sheet for every standard widget of the program.

#include <QColor>
#include <QString>

namespace skory {

struct Skin {
  QString name;
  QColor window{36, 36, 36};          // the windows' background
  QColor titleBar{24, 24, 24};        // the title bar's background
  QColor titleText{220, 220, 220};    // the caption
  QColor titleButton{170, 170, 170};  // the title bar's button glyphs
  QColor buttonHover{60, 60, 60};     // a title button under the mouse
  QColor closeHover{196, 43, 28};     // the close button under the mouse
  QColor accent{253, 217, 32};        // a switched-on title button
  QColor frame{70, 70, 70};           // the one-pixel window frame
  QString styleSheet;                 // applied to the whole program

  static constexpr int TitleHeight = 22;
  static constexpr int FrameWidth = 1;

  // Every colour (and every #rrggbb of the style sheet) with its hue turned
  // by `hue` degrees and its saturation moved by `saturation` (-100..100 %).
  Skin shifted(int hue, int saturation) const;
};

// One colour with the same shift.
QColor shiftColour(const QColor& colour, int hue, int saturation);

}  // namespace skory
