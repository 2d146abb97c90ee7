#pragma once
// Whether the machine has a network, as NetworkManager tells on the system
// bus: its State property, followed through StateChanged and
// PropertiesChanged. A network counts as there while NetworkManager is
// connected at least to the local network, as the start's connection check
// counts it (so its Connectivity, "none" without a default route, is not
// asked), and also whenever NetworkManager cannot be asked: without it
// nothing is ever reported.

#include <QObject>
#include <QVariantMap>

class QDBusPendingCallWatcher;

class NetworkWatcher : public QObject {
  Q_OBJECT
public:
  explicit NetworkWatcher(QObject* parent = nullptr);

  bool isAvailable() const { return m_available; }

  // The rule itself, for NetworkManager's State number.
  static bool availableFor(uint state);

Q_SIGNALS:
  // Only on a change; main thread.
  void availabilityChanged(bool available);

private Q_SLOTS:
  void onStateChanged(uint state);
  void onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated);
  void onServiceGone();

private:
  void readProperties();
  void onPropertiesRead(QDBusPendingCallWatcher* call);
  void update();

  uint m_state = 0;  // NM_STATE_UNKNOWN until read
  bool m_available = true;
};
