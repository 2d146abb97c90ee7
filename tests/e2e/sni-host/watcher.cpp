/*
 * Keeps the list of tray items in step with the bus. A registration adds an item, puts its service
 * under watch and announces it; when that service leaves the bus, its items are dropped and
 * announced as gone. Both changes are also printed to standard output.
 */
#include "watcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QTextStream>

Watcher::Watcher(QObject* parent)
    : QObject(parent),
      m_services(new QDBusServiceWatcher(this)) {
  m_services->setConnection(QDBusConnection::sessionBus());
  m_services->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
  connect(m_services, &QDBusServiceWatcher::serviceUnregistered, this, &Watcher::serviceGone);
}

// Items name either their service (the path is then the standard one) or,
// in the newer form, only their object path on the caller's connection.
void Watcher::RegisterStatusNotifierItem(const QString& serviceOrPath) {
  const bool isPath = serviceOrPath.startsWith(u'/');
  // The caller's bus name is known only while a D-Bus call is being handled. ":1.42" passing
  // "/Item" is stored as ":1.42/Item".
  const QString service = isPath ? message().service() : serviceOrPath;
  const QString path = isPath ? serviceOrPath : QStringLiteral("/StatusNotifierItem");
  const QString item = service + path;
  // Registering the same item again changes nothing and sends no second signal.
  if (!m_items.contains(item)) {
    m_items.append(item);
    m_services->addWatchedService(service);
    QTextStream(stdout) << "registered " << item << Qt::endl;
    Q_EMIT StatusNotifierItemRegistered(item);
  }
}

void Watcher::RegisterStatusNotifierHost(const QString&) {
  Q_EMIT StatusNotifierHostRegistered();
}

void Watcher::serviceGone(const QString& service) {
  // Goes through a copy, because the loop removes from m_items.
  for (const QString& item : QStringList(m_items)) {
    // The slash keeps ":1.4" from matching the items of ":1.42".
    if (item.startsWith(service + u'/')) {
      m_items.removeAll(item);
      QTextStream(stdout) << "unregistered " << item << Qt::endl;
      Q_EMIT StatusNotifierItemUnregistered(item);
    }
  }
  m_services->removeWatchedService(service);
}
