// logind-standin: logind's sleep signal on a private bus given as the system
// bus, for end-to-end tests. It owns org.freedesktop.login1 and, for each
// line read from standard input, emits PrepareForSleep on
// /org/freedesktop/login1 as logind does around a suspend: "sleep" sends
// true, "wake" sends false; each is answered with "ok". It prints "ready"
// once it owns the name.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QSocketNotifier>
#include <QTextStream>

#include <unistd.h>

class Manager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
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
  if (!bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager) ||
      !bus.registerService(QStringLiteral("org.freedesktop.login1"))) {
    QTextStream(stderr) << "logind-standin: cannot serve on the system bus" << Qt::endl;
    return 1;
  }
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&app] {
    char line[32] = {};
    const ssize_t n = read(STDIN_FILENO, line, sizeof line - 1);
    if (n <= 0)
      return app.quit();
    const QByteArray command = QByteArray(line, n).trimmed();
    const bool known = command == "sleep" || command == "wake";
    say(known && prepareForSleep(command == "sleep") ? "ok" : "error");
  });
  say("ready");
  return app.exec();
}

#include "logind-standin.moc"
