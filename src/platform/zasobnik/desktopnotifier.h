#pragma once
// Balloons as desktop notifications (org.freedesktop.Notifications over the
// session bus). One balloon at a time: a new one replaces the one shown.
// Every call is asynchronous, so a slow or hung notification service never
// blocks the main thread.

#include <QList>
#include <QObject>
#include <QString>

class QDBusPendingCallWatcher;

namespace zasobnik {

class DesktopNotifier : public QObject {
  Q_OBJECT

public:
  struct Balloon {
    QString title;
    QString text;
    bool error = false;
    int timeoutMs = -1;  // -1: the service's own default
  };

  explicit DesktopNotifier(QObject* parent = nullptr);

  // True when a notification service is running (or can be started by the bus).
  static bool serviceAvailable();

  void show(const Balloon& balloon);
  void hide();

Q_SIGNALS:
  void shown();   // the service accepted a balloon
  void failed();  // the service refused or did not answer

private:
  void pump();
  void close();
  void askCapabilities();
  void capabilitiesArrived(QDBusPendingCallWatcher* watcher);
  void send(const Balloon& balloon);
  void notifyAnswered(QDBusPendingCallWatcher* watcher);

  uint m_id = 0;  // the balloon shown now, 0 when none
  bool m_capabilitiesKnown = false;
  bool m_asking = false;
  bool m_sending = false;  // a Notify call waits for its answer
  bool m_closeWhenAnswered = false;
  bool m_readsMarkup = false;  // the service shows the body as markup
  QList<Balloon> m_waiting;    // balloons not sent yet, oldest first
};

}  // namespace zasobnik
