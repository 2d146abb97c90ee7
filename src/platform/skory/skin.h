#pragma once
// A skin: the colours our own drawing uses (title bar, window, frame), the
// colours of the standard widgets (given to them as a palette) and an
// optional Qt style sheet for what a palette cannot say.

#include <QColor>
#include <QPalette>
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

  // The standard widgets. Menus and tool tips always take these colours;
  // the windows and their controls only when `colourWindows` is set (the
  // built-in skin leaves them in the desktop's colours).
  bool colourWindows = false;
  QColor text{224, 224, 224};             // labels, fields, buttons, menus
  QColor base{43, 43, 43};                // fields, lists, menus, tool tips
  QColor button{60, 60, 60};              // push buttons
  QColor highlight{70, 70, 70};           // a selected row or menu item
  QColor highlightedText{224, 224, 224};  // its text
  QColor disabledText{112, 112, 112};     // a disabled control's text

  // Rules applied to the whole program; empty when the skin is colours
  // only, which lets a hue or saturation change recolour the program
  // through its palette alone.
  QString styleSheet;

  static constexpr int TitleHeight = 22;
  static constexpr int FrameWidth = 1;

  // Every colour (and every #rrggbb of the style sheet) with its hue turned
  // by `hue` degrees and its saturation moved by `saturation` (-100..100 %).
  Skin shifted(int hue, int saturation) const;

  // The standard widgets' colours as a palette: for the whole program when
  // `colourWindows` is set, else for the menus and tool tips.
  QPalette widgetPalette() const;
};

// One colour with the same shift.
QColor shiftColour(const QColor& colour, int hue, int saturation);

}  // namespace skory
