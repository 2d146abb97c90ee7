#include "ui/widgets/escapehook.h"

#include <QApplication>
#include <QKeyEvent>

// While a pop-up (the tray menu, a list's drop-down) is open, Escape is the
// key that closes it, not a request to hide a window.
bool EscapeHook::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
      QApplication::activePopupWidget() == nullptr) {
    Q_EMIT escapePressed();
  }
  return QObject::eventFilter(watched, event);
}
