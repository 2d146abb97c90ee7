// Stands in for NetworkManager on a private bus given as the system bus: it
// owns org.freedesktop.NetworkManager and exports the State property. Each
// line read from standard input is a new state, announced with StateChanged
// and PropertiesChanged as NetworkManager does.
//   eterofon_fake_networkmanager <initial state>

#include <unistd.h>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QSocketNotifier>
#include <QTextStream>
#include <cstdio>

// Publishes a state number on the bus and lets the controlling process change it line by line.
// main registers the object and the name, prints "ready" and enters the event loop; each input
// then goes to setState, which stores the number and sends two signals, and "ok" is printed. The
// controller can wait for these words instead of sleeping. End of input ends the program.
class NetworkManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager")
  Q_PROPERTY(uint State READ state)
  Q_PROPERTY(uint Connectivity READ connectivity)

public:
  explicit NetworkManager(uint state)
      : m_state(state) {}
  uint state() const { return m_state; }
  // NM_CONNECTIVITY_FULL when connected globally, else NONE.
  uint connectivity() const { return m_state == 70 ? 4 : 1; }

  // The state is stored first because connectivity() is worked out from it: 70 gives 4, another
  // state 1. The signals are built by hand, since the class declares none and only its properties
  // are exported.
  void setState(uint state) {
    m_state = state;
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/NetworkManager"),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << QStringLiteral("org.freedesktop.NetworkManager")
           << QVariantMap{{QStringLiteral("State"), state}, {QStringLiteral("Connectivity"), connectivity()}}
           << QStringList();
    QDBusConnection::systemBus().send(signal);
    QDBusMessage changed = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/NetworkManager"),
                                                      QStringLiteral("org.freedesktop.NetworkManager"),
                                                      QStringLiteral("StateChanged"));
    changed << state;
    QDBusConnection::systemBus().send(changed);
  }

private:
  uint m_state;
};

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    return 2;
  }
  NetworkManager manager(QByteArray(argv[1]).toUInt());
  QDBusConnection bus = QDBusConnection::systemBus();
  // The object goes first, so a client that sees the name appear finds the properties already
  // there.
  if (!bus.registerObject(QStringLiteral("/org/freedesktop/NetworkManager"), &manager,
                          QDBusConnection::ExportAllProperties) ||
      !bus.registerService(QStringLiteral("org.freedesktop.NetworkManager"))) {
    return 1;
  }
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &manager, [&manager, &app] {
    char line[32] = {};
    // One read counts as one line, so the writer should wait for "ok" before sending more. The
    // last byte of the buffer stays zero. Text that is not a number becomes state 0.
    const ssize_t n = read(STDIN_FILENO, line, sizeof line - 1);
    if (n <= 0) {
      app.quit();
      return;
    }
    manager.setState(QByteArray(line, n).trimmed().toUInt());
    std::fputs("ok\n", stdout);
    // Standard output to a pipe is buffered in blocks; without the flush the controller would wait
    // for an answer still held here.
    std::fflush(stdout);
  });
  std::fputs("ready\n", stdout);
  std::fflush(stdout);
  return app.exec();
}

#include "fake_networkmanager.moc"
