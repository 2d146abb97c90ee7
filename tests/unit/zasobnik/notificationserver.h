/*
 * Requests to show or close a notification end up in two public lists, oldest first, for a test to
 * read. The constructor's flag decides whether markup is offered among the capabilities.
 */
#pragma once
// A notification service of our own on the real bus protocol
// (org.freedesktop.Notifications), recording every call it gets.

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

struct NotifyCall {
  QString appName;
  uint replacesId = 0;
  QString appIcon;
  QString summary;
  QString body;
  int timeout = 0;
};

class NotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
  NotificationServer(QDBusConnection bus, bool readsMarkup);

  QList<NotifyCall> notified;
  QList<uint> closed;

public Q_SLOTS:
  QStringList GetCapabilities();
  uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
              const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout);
  void CloseNotification(uint id);
  // Over D-Bus the return value and the three reference parameters go back as four output values,
  // in that order.
  QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);

private:
  bool m_readsMarkup;
  uint m_lastId = 0;
};
