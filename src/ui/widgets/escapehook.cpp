#include "ui/widgets/escapehook.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// A key bound to a shortcut (the about window's Escape) reaches the program
// only as the override query that comes before every key press; a key
// without one comes as both.
bool isEscape(const QEvent* event) {
  return (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
         static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
}

}  // namespace

// While a pop-up (the tray menu, a list's drop-down) is open, Escape is the
// key that closes it, not a request to hide a window.
bool EscapeHook::eventFilter(QObject* watched, QEvent* event) {
  if (isEscape(event) && QApplication::activePopupWidget() == nullptr) {
    Q_EMIT escapePressed();
  }
  return QObject::eventFilter(watched, event);
}
