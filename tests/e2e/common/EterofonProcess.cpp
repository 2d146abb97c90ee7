/*
 * Starts the program as a child with its environment from the sandbox, and follows it through
 * QProcess and its X windows. setEnv() must come before a start, since a running process keeps the
 * environment it was given.
 */
#include "EterofonProcess.h"

#include "Desktop.h"

#include <QDir>
#include <QFile>

#include <csignal>

namespace e2e {

QString eterofonPath() {
  return QDir(qEnvironmentVariable("ETEROFON_BIN_DIR")).filePath(QStringLiteral("eterofon"));
}

EterofonProcess::EterofonProcess(const Sandbox& sandbox)
    : m_env(sandbox.environment()) {
  // Counted across all sandboxes, so each object in a test program gets its own file name.
  static int runs = 0;
  m_stderrFile = QDir(sandbox.path()).filePath(QStringLiteral("stderr-%1.txt").arg(++runs));
  m_process.setProcessEnvironment(m_env);
  m_process.setWorkingDirectory(sandbox.home());
}

EterofonProcess::~EterofonProcess() {
  kill();
}

void EterofonProcess::setEnv(const QString& name, const QString& value) {
  m_env.insert(name, value);
  m_process.setProcessEnvironment(m_env);
}

// The process stays a child of m_process, unlike with QProcess::startDetached(), so pid(), kill()
// and the exit code work.
bool EterofonProcess::startDetached(const QStringList& args) {
  QFile::remove(m_stderrFile);
  m_process.setStandardErrorFile(m_stderrFile);
  m_process.setStandardOutputFile(QProcess::nullDevice());
  m_process.start(eterofonPath(), args);
  return m_process.waitForStarted(10000);
}

bool EterofonProcess::start(const QStringList& args, int timeoutMs) {
  return startDetached(args) &&
         waitUntil([this] { return !isRunning() || !mainWindow().isEmpty(); }, timeoutMs) && isRunning();
}

QString EterofonProcess::mainWindow() const {
  if (!isRunning())
    return {};
  // Anchored, so a title such as "Eterofon — Informacje" does not match.
  const QStringList windows = windowsOf(pid(), QStringLiteral("^Eterofon$"));
  return windows.isEmpty() ? QString() : windows.first();
}

bool EterofonProcess::terminate(int timeoutMs) {
  if (!isRunning())
    return true;
  ::kill(static_cast<pid_t>(pid()), SIGTERM);
  return waitForExit(timeoutMs);
}

void EterofonProcess::kill() {
  if (!isRunning())
    return;
  m_process.kill();
  m_process.waitForFinished(5000);
}

bool EterofonProcess::waitForExit(int timeoutMs) {
  // waitForFinished() returns false for a process that has already ended, so the state is checked
  // first.
  return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
}

QString EterofonProcess::errorOutput() const {
  QFile file(m_stderrFile);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace e2e
