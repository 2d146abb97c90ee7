#pragma once
// The system's sleep as logind announces it on the system bus: the
// PrepareForSleep signal of org.freedesktop.login1.Manager, true before the
// system sleeps and false once it has woken. Without logind (or a system
// bus) nothing is ever reported.
//
// While awake the watcher holds a "delay" sleep inhibitor, so that logind
// waits (up to its InhibitDelayMaxSec) until sleepingChanged(true) has been
// handled: the stream is cut before the system sleeps, not after it wakes.
// The lock is let go right after that signal and taken again on waking.

#include <QDBusUnixFileDescriptor>
#include <QObject>

class SleepWatcher : public QObject {
  Q_OBJECT
public:
  explicit SleepWatcher(QObject* parent = nullptr);

  // Whether the system bus carries logind's signal to us.
  bool isWatching() const { return m_watching; }
  // Whether logind is holding off sleep for us right now.
  bool holdsDelayLock() const { return m_lock.isValid(); }

Q_SIGNALS:
  // True just before the system sleeps, false after it has woken; main thread.
  // Handlers run before the system is let go to sleep.
  void sleepingChanged(bool sleeping);

private Q_SLOTS:
  void onPrepareForSleep(bool sleeping);

private:
  void takeDelayLock();

  bool m_watching = false;
  bool m_sleeping = false;
  quint64 m_lockRequest = 0;       // counts requests, so a late answer after sleep is dropped
  QDBusUnixFileDescriptor m_lock;  // closing it releases the inhibitor
};
