#include "platform/skory/windowframe.h"

#include <QWidget>
#include <QWindow>

namespace skory {

// Changing the flags of the native window directly keeps it mapped; the
// widget's own flags are kept in step for when it is shown again.
void setStaysOnTop(QWidget* window, bool onTop) {
  if (window->windowHandle() == nullptr) {
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    return;
  }
  Qt::WindowFlags flags = window->windowHandle()->flags();
  flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
  window->windowHandle()->setFlags(flags);
  window->overrideWindowFlags(flags);
}

void startMove(QWidget* window) {
  if (window->windowHandle() != nullptr) {
    window->windowHandle()->startSystemMove();
  }
}

}  // namespace skory
