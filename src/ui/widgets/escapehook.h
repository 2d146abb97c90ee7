#pragma once
// Watches every key press of the program for Escape without consuming it,
// so the focused window still gets the key. Escape that closes an open
// pop-up menu is not reported. One key press may be reported more than once.

#include <QObject>

class EscapeHook : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;

Q_SIGNALS:
  void escapePressed();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
