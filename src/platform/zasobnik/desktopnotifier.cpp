/*
 * Passes balloons to the notification service through a queue that has at most one Notify call
 * unanswered. The first balloon triggers a query of the service's capabilities, because the body's
 * escaping depends on them. After that, each answer stores the balloon's id, which the next Notify
 * replaces or CloseNotification closes, and then pumps the queue again. The state has no lock:
 * answers arrive through the event loop of this object's thread.
 */
#include "platform/zasobnik/desktopnotifier.h"

#include "platform/zasobnik/traytexts.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <utility>

namespace zasobnik {

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");

QDBusMessage methodCall(const QString& method) {
  return QDBusMessage::createMethodCall(Service, Path, Service, method);
}

}  // namespace

DesktopNotifier::DesktopNotifier(QObject* parent)
    : QObject(parent) {}

bool DesktopNotifier::serviceAvailable() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || bus.interface() == nullptr) {
    return false;
  }
  if (bus.interface()->isServiceRegistered(Service).value()) {
    return true;
  }
  // A service that is not running yet still counts, since the bus starts it on the first call.
  return bus.interface()->activatableServiceNames().value().contains(Service);
}

void DesktopNotifier::show(const Balloon& balloon) {
  // Revokes a hide still waiting for an answer. After show A, hide, show B, the answer to A brings
  // its id and B replaces A instead of A being closed first.
  m_closeWhenAnswered = false;
  m_waiting.append(balloon);
  pump();
}

void DesktopNotifier::hide() {
  m_waiting.clear();
  if (m_sending) {
    // The balloon on its way has no id yet, so closing it has to wait for notifyAnswered.
    m_closeWhenAnswered = true;
    return;
  }
  close();
}

// Sends the next waiting balloon once the previous one has its id, so that
// each replaces the one before it.
void DesktopNotifier::pump() {
  if (!m_capabilitiesKnown) {
    askCapabilities();
    return;
  }
  if (m_sending || m_waiting.isEmpty()) {
    return;
  }
  send(m_waiting.takeFirst());
}

void DesktopNotifier::close() {
  if (m_id == 0) {
    return;
  }
  QDBusMessage call = methodCall(QStringLiteral("CloseNotification"));
  call << m_id;
  QDBusConnection::sessionBus().asyncCall(call);
  // With the id at 0, a second hide sends nothing and the next Notify opens a new balloon.
  m_id = 0;
}

void DesktopNotifier::askCapabilities() {
  if (m_asking) {
    return;
  }
  m_asking = true;
  auto* watcher = new QDBusPendingCallWatcher(
      QDBusConnection::sessionBus().asyncCall(methodCall(QStringLiteral("GetCapabilities"))), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, &DesktopNotifier::capabilitiesArrived);
}

void DesktopNotifier::capabilitiesArrived(QDBusPendingCallWatcher* watcher) {
  watcher->deleteLater();
  QDBusPendingReply<QStringList> reply = *watcher;
  m_asking = false;
  if (reply.isError()) {
    // The waiting balloons are dropped with a single failed(). Capabilities stay unknown, so the
    // next show asks again.
    m_waiting.clear();
    Q_EMIT failed();
    return;
  }
  m_capabilitiesKnown = true;
  m_readsMarkup = reply.value().contains(QStringLiteral("body-markup"));
  pump();
}

void DesktopNotifier::send(const Balloon& balloon) {
  QDBusMessage call = methodCall(QStringLiteral("Notify"));
  QVariantMap hints;
  // The specification types urgency as a byte; a plain int would be sent with another D-Bus type.
  hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(1)));
  call << QCoreApplication::applicationName() << m_id
       << (balloon.error ? QStringLiteral("dialog-error") : QStringLiteral("dialog-information"))
       << cutText(balloon.title, BalloonTitleLimit) << balloonBody(balloon.text, m_readsMarkup)
       << QStringList() << hints << balloon.timeoutMs;
  m_sending = true;
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, &DesktopNotifier::notifyAnswered);
}

void DesktopNotifier::notifyAnswered(QDBusPendingCallWatcher* watcher) {
  watcher->deleteLater();
  QDBusPendingReply<uint> reply = *watcher;
  m_sending = false;
  if (reply.isError()) {
    Q_EMIT failed();
  } else {
    m_id = reply.value();
    Q_EMIT shown();
  }
  // Runs after the new id is stored, so the close reaches the balloon just accepted, or the
  // earlier one if this call failed.
  if (std::exchange(m_closeWhenAnswered, false)) {
    close();
  }
  pump();
}

}  // namespace zasobnik
