/*
 * The slots, signals and properties declared here are what clients see on the bus, so their names
 * and types are part of the protocol.
 */
#pragma once
// org.kde.StatusNotifierWatcher, with a host of its own registered, so that
// tray icons register their items here.

#include <QDBusContext>
#include <QObject>
#include <QStringList>

class QDBusServiceWatcher;

// QDBusContext gives the registration slot access to the message being handled, and so to its
// sender.
class Watcher : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
  Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
  explicit Watcher(QObject* parent = nullptr);

  QStringList items() const { return m_items; }
  // Constant, because serve() in main.cpp registers a host name of its own before it reports
  // ready.
  bool hostRegistered() const { return true; }
  int protocolVersion() const { return 0; }

public Q_SLOTS:
  void RegisterStatusNotifierItem(const QString& serviceOrPath);
  void RegisterStatusNotifierHost(const QString& service);

Q_SIGNALS:
  void StatusNotifierItemRegistered(const QString& item);
  void StatusNotifierItemUnregistered(const QString& item);
  void StatusNotifierHostRegistered();
  void StatusNotifierHostUnregistered();

private:
  void serviceGone(const QString& service);

  // newestItem() in itemclient.cpp relies on this order.
  QStringList m_items;  // "service/path", oldest first
  // Created with this object as parent, which deletes it.
  QDBusServiceWatcher* m_services;
};
