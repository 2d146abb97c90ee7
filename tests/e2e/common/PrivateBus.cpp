/*
 * Runs a dbus-daemon and client processes that find it through an environment variable carrying
 * its address. The constructor reads that address, startHelper launches each client and keeps it
 * for the destructor, and startService and startNotifications add their own test of readiness.
 * Talk with a service then goes through command() and nextLine(), one line each way.
 */
#include "PrivateBus.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace e2e {

PrivateBus::PrivateBus() {
  m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                 QStringLiteral("--print-address")});
  // The daemon prints its address as one line. If nothing comes within 5 s, m_address stays empty
  // and isValid() is false.
  if (m_daemon.waitForReadyRead(5000))
    m_address = QString::fromLatin1(m_daemon.readLine().trimmed());
}

PrivateBus::~PrivateBus() {
  // Helpers are stopped before the daemon, so the bus outlives its clients.
  while (!m_helpers.empty()) {
    QProcess& p = *m_helpers.back();
    p.terminate();
    if (!p.waitForFinished(3000))
      p.kill();
    p.waitForFinished();
    m_helpers.pop_back();
  }
  m_daemon.terminate();
  m_daemon.waitForFinished();
  if (!m_captureFile.isEmpty())
    QFile::remove(m_captureFile);
}

QProcess* PrivateBus::startHelper(const QString& program, const QStringList& args, const QString& variable,
                                  const QString& output) {
  auto process = std::make_unique<QProcess>();
  process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  if (!output.isEmpty())
    process->setStandardOutputFile(output);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(variable, m_address);
  process->setProcessEnvironment(env);
  process->start(program, args);
  if (!process->waitForStarted(5000))
    return nullptr;
  // Growing the vector moves the unique_ptrs, not the QProcess objects, so pointers handed out
  // earlier stay valid.
  m_helpers.push_back(std::move(process));
  return m_helpers.back().get();
}

QProcess* PrivateBus::startService(const QString& program, const QStringList& args, const QString& variable) {
  QProcess* service = startHelper(program, args, variable);
  // A service that started but did not say "ready" stays in m_helpers, so the destructor still
  // stops it.
  if (!service || nextLine(*service, 10000) != QLatin1String("ready"))
    return nullptr;
  return service;
}

QString PrivateBus::startNotifications() {
  // The two process ids keep apart the files of parallel test programs and of two buses in one
  // program.
  const QString file = QDir::temp().filePath(QStringLiteral("eterofon-notify-%1-%2.log")
                                                 .arg(QCoreApplication::applicationPid())
                                                 .arg(m_daemon.processId()));
  // The monitor starts before dunst, so the first notification is already captured. The second
  // rule adds the server's replies, which carry the ids.
  QProcess* monitor = startHelper(
      QStringLiteral("dbus-monitor"),
      {QStringLiteral("--address"), m_address,
       QStringLiteral("type='method_call',interface='org.freedesktop.Notifications',member='Notify'"),
       QStringLiteral("type='method_return',sender='org.freedesktop.Notifications'")},
      QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), file);
  if (!monitor)
    return {};
  // The monitor prints its own name's acquisition first: then it listens.
  if (!QTest::qWaitFor([&] { return QFileInfo(file).size() > 0; }, 5000))
    return {};
  m_captureFile = file;
  if (!startHelper(QStringLiteral("dunst"), {}, QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QProcess::nullDevice()))
    return {};
  // Asked without waking the bus's own activation of a second daemon.
  const bool answers = QTest::qWaitFor(
      [&] {
        QProcess ask;
        ask.start(QStringLiteral("dbus-send"),
                  {QStringLiteral("--bus=") + m_address, QStringLiteral("--print-reply"),
                   QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                   QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                   QStringLiteral("string:org.freedesktop.Notifications")});
        return ask.waitForFinished(2000) && ask.readAllStandardOutput().contains("boolean true");
      },
      10000);
  return answers ? file : QString();
}

QString nextLine(QProcess& service, int timeoutMs) {
  // A service that exits ends the wait early; what it left in the buffer, even without a newline,
  // is then returned.
  if (!service.canReadLine() &&
      !QTest::qWaitFor([&] { return service.canReadLine() || service.state() == QProcess::NotRunning; },
                       timeoutMs))
    return {};
  return QString::fromUtf8(service.readLine()).trimmed();
}

QString command(QProcess& service, const QByteArray& line, int timeoutMs) {
  // `line` must hold no newline of its own, or the extra answer would be taken for the next
  // command's.
  service.write(line + '\n');
  return nextLine(service, timeoutMs);
}

}  // namespace e2e
