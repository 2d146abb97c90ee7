#include "platform/system/process.h"

#include <QFile>
#include <QProcess>

#include <climits>

#include <unistd.h>

QString runAndWait(const QString& program, const QString& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start(program, QProcess::splitCommand(arguments));
  if (!process.waitForStarted(-1)) {
    return QStringLiteral("Nie można uruchomić programu %1: %2").arg(program, process.errorString());
  }
  process.waitForFinished(-1);
  return {};
}

bool startDetached(const QString& program, const QStringList& arguments, const QStringList& environment) {
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setEnvironment(QProcess::systemEnvironment() + environment);
  return process.startDetached();
}

QString runAndWait(const QString& program, const QStringList& arguments, int timeoutMs) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start(program, arguments);
  if (!process.waitForStarted(timeoutMs)) {
    return QStringLiteral("Nie można uruchomić programu %1: %2").arg(program, process.errorString());
  }
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished(timeoutMs);
    return QStringLiteral("Program %1 nie zakończył działania w ciągu %2 s.")
        .arg(program)
        .arg(timeoutMs / 1000);
  }
  return {};
}

QString runningExecutable() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? QFile::decodeName(QByteArray(path, length)) : QString();
}
