#include "platform/session/sleepwatcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
}  // namespace

SleepWatcher::SleepWatcher(QObject* parent)
    : QObject(parent) {
  QDBusConnection bus = QDBusConnection::systemBus();
  m_watching = bus.isConnected() && bus.connect(kService, kPath, kManager, QStringLiteral("PrepareForSleep"),
                                                this, SLOT(onPrepareForSleep(bool)));
  if (m_watching)
    takeDelayLock();
}

// Asked without waiting: a slow or missing logind never holds up the caller.
// Without the lock (refused, or no fd passing on the bus) the signal still
// arrives, only possibly after the system has already slept.
void SleepWatcher::takeDelayLock() {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("Inhibit"));
  call << QStringLiteral("sleep") << QStringLiteral("Eterofon")
       << QStringLiteral("Zatrzymanie odtwarzania przed uśpieniem") << QStringLiteral("delay");
  const quint64 request = ++m_lockRequest;
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, request] {
    watcher->deleteLater();
    const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
    if (request == m_lockRequest && !m_sleeping && reply.isValid())
      m_lock = reply.value();
  });
}

void SleepWatcher::onPrepareForSleep(bool sleeping) {
  if (sleeping == m_sleeping)
    return;
  m_sleeping = sleeping;
  Q_EMIT sleepingChanged(sleeping);
  if (sleeping) {
    ++m_lockRequest;
    m_lock = QDBusUnixFileDescriptor();
  } else {
    takeDelayLock();
  }
}
