/*
 * Keeps one availability flag current from two bus signals, a full property read and the service's
 * coming and going. Each path that learns something sets m_state and ends in update(), which alone
 * changes the flag and emits. The constructor subscribes before it sends the first read, so a
 * change between the two is not missed.
 */
#include "platform/session/networkwatcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kInterface = QStringLiteral("org.freedesktop.NetworkManager");

// NetworkManager's NMState values used here.
constexpr uint kStateUnknown = 0;
constexpr uint kStateConnectedLocal = 50;

}  // namespace

NetworkWatcher::NetworkWatcher(QObject* parent)
    : QObject(parent) {
  QDBusConnection bus = QDBusConnection::systemBus();
  // With no system bus nothing is subscribed, and the flag keeps its initial true.
  if (!bus.isConnected())
    return;
  // SLOT() is matched as text at run time: renaming these slots or changing their parameter types
  // still compiles, but the connection fails.
  bus.connect(kService, kPath, kInterface, QStringLiteral("StateChanged"), this, SLOT(onStateChanged(uint)));
  bus.connect(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
              QStringLiteral("PropertiesChanged"), this,
              SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
  auto* owner = new QDBusServiceWatcher(kService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
  connect(owner, &QDBusServiceWatcher::serviceUnregistered, this, &NetworkWatcher::onServiceGone);
  // onServiceGone reset the state to unknown, so a restarted service is asked afresh.
  connect(owner, &QDBusServiceWatcher::serviceRegistered, this, &NetworkWatcher::readProperties);
  readProperties();
}

// Asleep, disconnected, disconnecting and connecting all mean none yet.
bool NetworkWatcher::availableFor(uint state) {
  // So 40 gives false, 50 and 70 give true, and 0 gives true although it lies below the threshold.
  return state == kStateUnknown || state >= kStateConnectedLocal;
}

void NetworkWatcher::readProperties() {
  QDBusMessage get = QDBusMessage::createMethodCall(
      kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
  get << kInterface;
  auto* call = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(get), this);
  connect(call, &QDBusPendingCallWatcher::finished, this, &NetworkWatcher::onPropertiesRead);
}

void NetworkWatcher::onPropertiesRead(QDBusPendingCallWatcher* call) {
  call->deleteLater();
  const QDBusPendingReply<QVariantMap> reply = *call;
  // An error leaves m_state as it was; before any successful read that is 0, which counts as
  // available.
  if (reply.isError())
    return;
  onPropertiesChanged(kInterface, reply.value(), {});
}

void NetworkWatcher::onStateChanged(uint state) {
  m_state = state;
  update();
}

void NetworkWatcher::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                         const QStringList&) {
  if (interface != kInterface)
    return;
  // The map may hold other properties only; then m_state stays as it is.
  if (const auto state = changed.find(QStringLiteral("State")); state != changed.end())
    m_state = state->toUInt();
  update();
}

// Without NetworkManager nothing tells of a loss any more.
void NetworkWatcher::onServiceGone() {
  m_state = kStateUnknown;
  update();
}

void NetworkWatcher::update() {
  const bool available = availableFor(m_state);
  // Both signals may report one change, and a step such as 50 to 70 keeps the answer true: neither
  // emits twice.
  if (available == m_available)
    return;
  m_available = available;
  Q_EMIT availabilityChanged(available);
}
