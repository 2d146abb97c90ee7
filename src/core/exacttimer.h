#pragma once
// A timer whose length the program's description gives: it never fires
// before its interval has passed. Qt's default coarse timers may fire up to
// 5 % early, so a start delay of 3000 ms could end after 2850.

#include <QTimer>

class ExactTimer : public QTimer {
public:
  explicit ExactTimer(QObject* parent = nullptr)
      : QTimer(parent) {
    setTimerType(Qt::PreciseTimer);
  }
};
