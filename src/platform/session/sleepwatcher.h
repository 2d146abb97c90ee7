#pragma once
// The system's sleep as logind announces it on the system bus: the
// PrepareForSleep signal of org.freedesktop.login1.Manager, true before the
// system sleeps and false once it has woken. Without logind (or a system
// bus) nothing is ever reported.

#include <QObject>

class SleepWatcher : public QObject {
  Q_OBJECT
public:
  explicit SleepWatcher(QObject* parent = nullptr);

  // Whether the system bus carries logind's signal to us.
  bool isWatching() const { return m_watching; }

Q_SIGNALS:
  // True just before the system sleeps, false after it has woken; main thread.
  void sleepingChanged(bool sleeping);

private Q_SLOTS:
  void onPrepareForSleep(bool sleeping);

private:
  bool m_watching = false;
};
