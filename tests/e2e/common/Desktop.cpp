/*
 * Inspects the X desktop by running command-line tools and reading their output, and polls until a
 * state is reached. The calls that wait block their thread and run no event loop, so a condition
 * given to waitUntil() must query for itself.
 */
#include "Desktop.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

namespace e2e {

bool desktopAvailable() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") &&
         !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
         !qEnvironmentVariableIsEmpty("ETEROFON_NOTIFY_LOG");
}

std::optional<QString> run(const QString& program, const QStringList& args, int timeoutMs) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(timeoutMs)) {
    // Killed and waited for, so that the QProcess is not destroyed while its program still runs.
    p.kill();
    p.waitForFinished();
    return std::nullopt;
  }
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return std::nullopt;
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  // The condition is tested before the clock, so it runs at least once, even with a time-out of 0,
  // and a slow condition can overrun the limit.
  while (!condition()) {
    if (clock.elapsed() > timeoutMs)
      return false;
    QThread::msleep(20);
  }
  return true;
}

QStringList windowsOf(qint64 pid, const QString& titlePattern) {
  // xdotool exits with 1 when nothing matches; that is an empty list here.
  QProcess p;
  p.start(QStringLiteral("xdotool"),
          {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--pid"), QString::number(pid),
           QStringLiteral("--name"), titlePattern});
  p.waitForFinished(10000);
  return QString::fromLocal8Bit(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

QString windowTitle(const QString& windowId) {
  QProcess p;
  p.start(QStringLiteral("xprop"),
          {QStringLiteral("-id"), windowId, QStringLiteral("-notype"), QStringLiteral("_NET_WM_NAME")});
  p.waitForFinished(10000);
  // For a line like _NET_WM_NAME = "Eterofon", the text after the first quote is kept without the
  // closing one. Without the property there is no quote, and the result is empty.
  const QString line = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  const qsizetype start = line.indexOf(u'"');
  return start < 0 ? QString() : line.mid(start + 1).chopped(line.endsWith(u'"') ? 1 : 0);
}

bool isWindowVisible(const QString& windowId) {
  const std::optional<QString> info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), windowId});
  return info && info->contains(QLatin1String("Map State: IsViewable"));
}

}  // namespace e2e
