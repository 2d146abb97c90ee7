// sni-host: a StatusNotifierWatcher and host for tests, and its client.
#include "itemclient.h"
#include "watcher.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QElapsedTimer>
#include <QTextStream>
#include <QThread>

namespace {

// The object is registered before the names, so whoever sees the watcher's name on the bus also
// finds the object behind it. The process id keeps the host's name distinct for each process.
int serve(QCoreApplication& app) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  Watcher watcher;
  const QString host =
      QStringLiteral("org.kde.StatusNotifierHost-%1").arg(QCoreApplication::applicationPid());
  if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                              QDBusConnection::ExportAllProperties) ||
      !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")) || !bus.registerService(host)) {
    QTextStream(stderr) << "sni-host: cannot own the watcher's name: " << bus.lastError().message()
                        << Qt::endl;
    return 1;
  }
  Q_EMIT watcher.StatusNotifierHostRegistered();
  // Printed once the names are owned, so a reader of standard output knows that items can register
  // from now on.
  QTextStream(stdout) << "ready" << Qt::endl;
  return app.exec();
}

// Asks every 50 ms and returns 0 as soon as an item is there, 1 when the time is up. The time is
// checked only between questions, so a slow reply can stretch the wait. With 0 seconds it returns
// 1 without asking.
int wait(int seconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < seconds * 1000) {
    if (!itemclient::newestItem().isEmpty()) {
      return 0;
    }
    QThread::msleep(50);
  }
  return 1;
}

// Exit code 2 sets a wrong command line apart from a command that failed, which gives 1.
int usage() {
  QTextStream(stderr) << "usage: sni-host serve | wait [SECONDS] | get PROPERTY | "
                         "call METHOD [X Y [COUNT]]"
                      << Qt::endl;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (!QDBusConnection::sessionBus().isConnected()) {
    QTextStream(stderr) << "sni-host: no session bus" << Qt::endl;
    return 1;
  }
  // Empty when no argument was given, which matches no command and ends in usage().
  const QString command = args.value(0);
  if (command == u"serve") {
    return serve(app);
  }
  if (command == u"wait") {
    return wait(args.size() > 1 ? args.at(1).toInt() : 10);
  }
  if (command == u"get" && args.size() == 2) {
    return itemclient::printProperty(args.at(1)) ? 0 : 1;
  }
  if (command == u"call" && args.size() >= 2) {
    // Missing numbers become 0 and the count is at least 1: "call Activate" runs with 0, 0, 1 and
    // "call Activate 10 20 2" with 10, 20, 2.
    return itemclient::call(args.at(1), args.value(2).toInt(), args.value(3).toInt(),
                            qMax(1, args.value(4, QStringLiteral("1")).toInt()))
               ? 0
               : 1;
  }
  return usage();
}
