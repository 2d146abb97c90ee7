#include "platform/session/sleepwatcher.h"

#include <QDBusConnection>

SleepWatcher::SleepWatcher(QObject* parent)
    : QObject(parent) {
  QDBusConnection bus = QDBusConnection::systemBus();
  m_watching =
      bus.isConnected() &&
      bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                  QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                  SLOT(onPrepareForSleep(bool)));
}

void SleepWatcher::onPrepareForSleep(bool sleeping) {
  Q_EMIT sleepingChanged(sleeping);
}
