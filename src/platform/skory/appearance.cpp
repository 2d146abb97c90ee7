#include "platform/skory/appearance.h"

#include <QApplication>
#include <QToolTip>

namespace skory {

void applyToProgram(const Skin& skin) {
  const QPalette colours = skin.widgetPalette();
  // The application palette first: setting it drops the per-class ones.
  QApplication::setPalette(skin.colourWindows ? colours : QPalette());
  QApplication::setPalette(colours, "QMenu");
  QToolTip::setPalette(colours);
  // A style sheet with rules fixes each widget's palette when it polishes
  // the widget, so the new palette reaches them only through a restyle.
  if (!skin.styleSheet.isEmpty() || !qApp->styleSheet().isEmpty()) {
    qApp->setStyleSheet(skin.styleSheet);
  }
}

}  // namespace skory
