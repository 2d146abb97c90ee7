#pragma once
// The way from the connection thread (and the engine's metadata callback) to
// the controller on the main thread: each report is a copy, queued in order,
// and run on the main thread. Once the controller closes the relay (it is
// going away), nothing more reaches it.

#include <QMetaObject>
#include <QObject>

#include <mutex>
#include <utility>

template <class Target>
class ConnectionRelay {
public:
  explicit ConnectionRelay(Target* target)
      : m_target(target) {}

  // Any thread. `report` is called with the target on the target's thread.
  template <class Report>
  void post(Report report) {
    std::lock_guard lock(m_mutex);
    if (!m_target)
      return;
    Target* target = m_target;
    QMetaObject::invokeMethod(
        target, [target, report = std::move(report)] { report(*target); }, Qt::QueuedConnection);
  }

  // Main thread: reports posted from now on are dropped; those already queued
  // die with the target.
  void close() {
    std::lock_guard lock(m_mutex);
    m_target = nullptr;
  }

private:
  std::mutex m_mutex;
  Target* m_target;  // written on the main thread (close), read under the mutex
};
