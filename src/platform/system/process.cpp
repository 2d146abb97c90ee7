/*
 * Starts other programs in three ways: blocking until they end, detached, or watched from the
 * event loop with a callback. The blocking and watched runs forward the child's output to our own
 * channels. The watched run ties its process and deadline timer to an owner object and reports
 * through one shared closure.
 */
#include "platform/system/process.h"

#include <QFile>
#include <QProcess>
#include <QTimer>

#include <climits>

#include <unistd.h>

QString runAndWait(const QString& program, const QString& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start(program, QProcess::splitCommand(arguments));
  // -1 means no time limit, here and for the end. The exit status is not examined, so a program
  // that started and then failed still gives the empty text.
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

void runThen(const QString& program, const QStringList& arguments, const QStringList& environment,
             int timeoutMs, QObject* owner, std::function<void(bool succeeded)> done) {
  // Ownership does the cancelling: deleting `owner` deletes the process, which kills the program,
  // and with it the timer, its child.
  auto* process = new QProcess(owner);
  process->setProgram(program);
  process->setArguments(arguments);
  process->setEnvironment(QProcess::systemEnvironment() + environment);
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  auto* deadline = new QTimer(process);
  deadline->setSingleShot(true);
  // Reported once: the first of a start failure, the end, or the deadline.
  auto finish = [process, deadline, done = std::move(done)](bool succeeded) {
    deadline->stop();
    // Disconnecting keeps a later signal from reporting again. The deletion is deferred because
    // this can run inside one of the process's own signals.
    process->disconnect();
    process->deleteLater();
    done(succeeded);
  };
  QObject::connect(process, &QProcess::errorOccurred, process, [finish](QProcess::ProcessError error) {
    // Other errors are left alone here: a crash also emits finished, whose handler reports it.
    if (error == QProcess::FailedToStart)
      finish(false);
  });
  QObject::connect(process, &QProcess::finished, process, [finish](int code, QProcess::ExitStatus status) {
    finish(status == QProcess::NormalExit && code == 0);
  });
  // Asked to end first, so that it can clean up after itself.
  QObject::connect(deadline, &QTimer::timeout, process, [process, finish] {
    // Disconnected before terminate(), since waitForFinished can emit finished and would report
    // the run a second time.
    process->disconnect();
    process->terminate();
    // These waits block the calling thread, for up to about three seconds together.
    if (!process->waitForFinished(2000)) {
      process->kill();
      process->waitForFinished(1000);
    }
    finish(false);
  });
  // Armed before start(), so that a start failure reported at once finds the timer running and
  // stops it.
  deadline->start(timeoutMs);
  process->start();
}

QString runAndWait(const QString& program, const QStringList& arguments, int timeoutMs) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start(program, arguments);
  // The limit applies separately to the start, the run and the wait after the kill, so the call
  // can last longer than `timeoutMs`.
  if (!process.waitForStarted(timeoutMs)) {
    return QStringLiteral("Nie można uruchomić programu %1: %2").arg(program, process.errorString());
  }
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished(timeoutMs);
    // Whole seconds: 1500 ms is shown as 1.
    return QStringLiteral("Program %1 nie zakończył działania w ciągu %2 s.")
        .arg(program)
        .arg(timeoutMs / 1000);
  }
  return {};
}

QString runningExecutable() {
  char path[PATH_MAX];
  // readlink adds no terminating NUL, so the returned length sets the end of the path.
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? QFile::decodeName(QByteArray(path, length)) : QString();
}
