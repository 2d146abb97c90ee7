/*
 * Recolours a skin and turns its colours into a Qt palette. shifted() works on a copy and runs the
 * colour members and the style sheet's hex colours through shiftColour, so both move alike.
 * widgetPalette() reads the colours of the object it is called on, so a shift shows only in a
 * palette built from the returned copy.
 */
#include "platform/skory/skin.h"

#include <QRegularExpression>

namespace skory {

QColor shiftColour(const QColor& colour, int hue, int saturation) {
  if (hue == 0 && saturation == 0) {
    return colour;
  }
  // The settings may hold any number: one turn at most, and the
  // saturation's own range, before any arithmetic.
  hue %= 360;
  saturation = qBound(-100, saturation, 100);
  const QColor hsv = colour.toHsv();
  int h = hsv.hsvHue();
  // Greys have hue -1 in Qt. It is passed on unchanged, so a grey stays grey even when saturation
  // is raised.
  if (h >= 0) {
    // % keeps the sign in C++, hence the added turn: hue 10 shifted by -30 gives -20, then 340.
    h = ((h + hue) % 360 + 360) % 360;
  }
  // Percentage points scaled to Qt's 0 to 255: a shift of 50 adds 127, so 200 becomes 327 and is
  // held at 255.
  const int s = qBound(0, hsv.hsvSaturation() + saturation * 255 / 100, 255);
  return QColor::fromHsv(h, s, hsv.value(), hsv.alpha()).toRgb();
}

Skin Skin::shifted(int hue, int saturation) const {
  Skin skin = *this;
  if (hue == 0 && saturation == 0) {
    return skin;
  }
  for (QColor* colour : {&skin.window, &skin.titleBar, &skin.titleText, &skin.titleButton, &skin.buttonHover,
                         &skin.closeHover, &skin.accent, &skin.frame, &skin.text, &skin.base, &skin.button,
                         &skin.highlight, &skin.highlightedText, &skin.disabledText}) {
    *colour = shiftColour(*colour, hue, saturation);
  }
  // The \b rejects an eight-digit colour instead of shifting its first six digits; three-digit and
  // named colours stay unshifted too.
  static const QRegularExpression hex(QStringLiteral("#[0-9a-fA-F]{6}\\b"));
  QString sheet;
  qsizetype from = 0;
  for (const QRegularExpressionMatch& match : hex.globalMatch(styleSheet)) {
    sheet += styleSheet.mid(from, match.capturedStart() - from);
    sheet += shiftColour(QColor(match.captured()), hue, saturation).name();
    // Offsets refer to the original styleSheet, so the text between matches is copied from there
    // and never from the growing result.
    from = match.capturedEnd();
  }
  sheet += styleSheet.mid(from);
  skin.styleSheet = sheet;
  return skin;
}

QPalette Skin::widgetPalette() const {
  // Bevels, shadows and the lines between controls follow from the button
  // and window colours.
  QPalette palette(button, window);
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const bool disabled = group == QPalette::Disabled;
    const QColor& foreground = disabled ? disabledText : text;
    palette.setColor(group, QPalette::WindowText, foreground);
    palette.setColor(group, QPalette::Text, foreground);
    palette.setColor(group, QPalette::ButtonText, foreground);
    // Disabled fields take the window colour as their background.
    palette.setColor(group, QPalette::Base, disabled ? window : base);
    palette.setColor(group, QPalette::AlternateBase, base.lighter(115));
    palette.setColor(group, QPalette::Highlight, highlight);
    palette.setColor(group, QPalette::HighlightedText, highlightedText);
    palette.setColor(group, QPalette::ToolTipBase, base);
    palette.setColor(group, QPalette::ToolTipText, text);
    palette.setColor(group, QPalette::PlaceholderText, disabledText);
    palette.setColor(group, QPalette::BrightText, highlightedText);
    palette.setColor(group, QPalette::Link, accent);
    palette.setColor(group, QPalette::LinkVisited, accent.darker(130));
  }
  return palette;
}

}  // namespace skory
