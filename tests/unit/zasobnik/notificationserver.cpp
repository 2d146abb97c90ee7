/*
 * Answers notification requests on the given bus and stores what was asked, without showing
 * anything on the screen.
 */
#include "notificationserver.h"

NotificationServer::NotificationServer(QDBusConnection bus, bool readsMarkup)
    : m_readsMarkup(readsMarkup) {
  // ExportAllSlots turns the slots' names and argument types into the D-Bus signatures. Claiming
  // the service name is left to the caller.
  bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this, QDBusConnection::ExportAllSlots);
}

QStringList NotificationServer::GetCapabilities() {
  QStringList capabilities{QStringLiteral("body")};
  if (m_readsMarkup) {
    capabilities << QStringLiteral("body-markup");
  }
  return capabilities;
}

uint NotificationServer::Notify(const QString& appName, uint replacesId, const QString& appIcon,
                                const QString& summary, const QString& body, const QStringList&,
                                const QVariantMap&, int timeout) {
  notified.append({appName, replacesId, appIcon, summary, body, timeout});
  // A replaced notification keeps its id. New ones count up from 1, because 0 means that nothing
  // is replaced.
  return replacesId != 0 ? replacesId : ++m_lastId;
}

void NotificationServer::CloseNotification(uint id) {
  closed.append(id);
}

QString NotificationServer::GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
  vendor = QStringLiteral("eterofon-tests");
  version = QStringLiteral("1");
  specVersion = QStringLiteral("1.2");
  return QStringLiteral("capture");
}
