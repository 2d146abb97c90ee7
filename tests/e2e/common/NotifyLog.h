#pragma once
// The desktop notifications sent on the test desktop's session bus, read from
// the capture that scripts/testdesk.sh keeps ($ETEROFON_NOTIFY_LOG, the text
// output of dbus-monitor: the Notify and CloseNotification calls and the
// notification server's answers).

#include <QList>
#include <QString>
#include <QStringList>

namespace e2e {

struct Notification {
  double time = 0;  // seconds since the epoch, as dbus-monitor reports it
  QString appName;
  quint32 replacesId = 0;
  quint32 id = 0;  // the server's answer to this call; 0 while not seen
  QString icon;
  QString summary;
  QString body;
  QStringList actions;
  int urgency = -1;        // the "urgency" hint: 0 low, 1 normal, 2 critical; -1 none
  int expireTimeout = -1;  // milliseconds; -1 the server's default, 0 never
};

// The bodies of `all`, in order.
QStringList bodies(const QList<Notification>& all);

struct Closing {
  double time = 0;  // seconds since the epoch
  quint32 id = 0;
};

class NotifyLog {
public:
  // Only what is captured after this point counts.
  explicit NotifyLog(const QString& path = qEnvironmentVariable("ETEROFON_NOTIFY_LOG"));

  // Every Notify call since construction (or the last mark()).
  QList<Notification> notifications() const;
  // The bodies of notifications(), in order.
  QStringList bodies() const;
  // The ids passed to CloseNotification since construction.
  QList<quint32> closedIds() const;
  // The CloseNotification calls since construction, with their times.
  QList<Closing> closings() const;
  // Waits until at least `count` notifications arrived.
  bool waitForNotifications(int count, int timeoutMs = 10000) const;
  // Forgets what was captured so far.
  void mark();

  // Parses dbus-monitor's text (exposed for testing the parser itself).
  static QList<Notification> parse(const QString& text);
  static QList<quint32> parseClosed(const QString& text);
  static QList<Closing> parseClosings(const QString& text);

private:
  QString newText() const;

  QString m_path;
  qint64 m_offset = 0;
};

}  // namespace e2e
