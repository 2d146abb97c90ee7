#include "ui/widgets/escapehook.h"

#include <QKeyEvent>

bool EscapeHook::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    Q_EMIT escapePressed();
  }
  return QObject::eventFilter(watched, event);
}
