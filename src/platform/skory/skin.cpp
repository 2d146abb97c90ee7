#include "platform/skory/skin.h"

#include <QRegularExpression>

namespace skory {

QColor shiftColour(const QColor& colour, int hue, int saturation) {
  if (hue == 0 && saturation == 0) {
    return colour;
  }
  const QColor hsv = colour.toHsv();
  int h = hsv.hsvHue();
  if (h >= 0) {
    h = ((h + hue) % 360 + 360) % 360;
  }
  const int s = qBound(0, hsv.hsvSaturation() + saturation * 255 / 100, 255);
  return QColor::fromHsv(h, s, hsv.value(), hsv.alpha()).toRgb();
}

Skin Skin::shifted(int hue, int saturation) const {
  Skin skin = *this;
  for (QColor* colour : {&skin.window, &skin.titleBar, &skin.titleText, &skin.titleButton, &skin.buttonHover,
                         &skin.closeHover, &skin.accent, &skin.frame}) {
    *colour = shiftColour(*colour, hue, saturation);
  }
  static const QRegularExpression hex(QStringLiteral("#[0-9a-fA-F]{6}\\b"));
  QString sheet;
  qsizetype from = 0;
  for (const QRegularExpressionMatch& match : hex.globalMatch(styleSheet)) {
    sheet += styleSheet.mid(from, match.capturedStart() - from);
    sheet += shiftColour(QColor(match.captured()), hue, saturation).name();
    from = match.capturedEnd();
  }
  sheet += styleSheet.mid(from);
  skin.styleSheet = sheet;
  return skin;
}

}  // namespace skory
