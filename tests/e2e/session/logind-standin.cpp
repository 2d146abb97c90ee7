// logind-standin: logind's sleep signal on a private bus given as the system
// bus, for end-to-end tests. It owns org.freedesktop.login1 and, for each
// line read from standard input, emits PrepareForSleep on
// /org/freedesktop/login1 as logind does around a suspend: "sleep" sends
// true, "wake" sends false; each is answered with "ok". Inhibit hands out
// one end of a pipe, as logind does; "locks" answers how many of those the
// callers still hold open (a closed end is a released lock). It prints
// "ready" once it owns the name.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QSocketNotifier>
#include <QTextStream>

#include <poll.h>
#include <unistd.h>

#include <vector>

class Manager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
  ~Manager() override {
    for (int fd : m_held)
      close(fd);
  }

  // Locks whose caller's end is still open.
  int heldLocks() {
    std::vector<int> open;
    for (int fd : m_held) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR)) != 0)
        close(fd);
      else
        open.push_back(fd);
    }
    m_held.swap(open);
    return static_cast<int>(m_held.size());
  }

public Q_SLOTS:
  Q_SCRIPTABLE QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& /*who*/,
                                               const QString& /*why*/, const QString& mode) {
    int ends[2];
    if (what != QLatin1String("sleep") || mode != QLatin1String("delay") || pipe(ends) != 0)
      return {};
    m_held.push_back(ends[0]);
    QDBusUnixFileDescriptor handed(ends[1]);  // dups it
    close(ends[1]);
    return handed;
  }

private:
  std::vector<int> m_held;  // our ends of the handed-out pipes
};

namespace {

void say(const char* line) {
  QTextStream(stdout) << line << Qt::endl;
}

bool prepareForSleep(bool sleeping) {
  QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                   QStringLiteral("org.freedesktop.login1.Manager"),
                                                   QStringLiteral("PrepareForSleep"));
  signal << sleeping;
  return QDBusConnection::systemBus().send(signal);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Manager manager;
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager,
                          QDBusConnection::ExportScriptableSlots) ||
      !bus.registerService(QStringLiteral("org.freedesktop.login1"))) {
    QTextStream(stderr) << "logind-standin: cannot serve on the system bus" << Qt::endl;
    return 1;
  }
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&app, &manager] {
    char line[32] = {};
    const ssize_t n = read(STDIN_FILENO, line, sizeof line - 1);
    if (n <= 0)
      return app.quit();
    const QByteArray command = QByteArray(line, n).trimmed();
    if (command == "locks")
      return say(QByteArray::number(manager.heldLocks()).constData());
    const bool known = command == "sleep" || command == "wake";
    say(known && prepareForSleep(command == "sleep") ? "ok" : "error");
  });
  say("ready");
  return app.exec();
}

#include "logind-standin.moc"
