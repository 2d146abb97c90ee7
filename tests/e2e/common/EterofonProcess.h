#pragma once
// The built eterofon (from $ETEROFON_BIN_DIR) running in a sandbox.

#include "Sandbox.h"

#include <QProcess>
#include <QStringList>

namespace e2e {

class EterofonProcess {
public:
  explicit EterofonProcess(const Sandbox& sandbox);
  // Kills the process if it still runs.
  ~EterofonProcess();

  // Extra environment for the next start (e.g. ETEROFON_AUDIO_SINK).
  void setEnv(const QString& name, const QString& value);

  // Starts it and waits until its main window exists (hidden or not).
  bool start(const QStringList& args = {}, int timeoutMs = 15000);
  // Starts it and returns at once.
  bool startDetached(const QStringList& args = {});

  qint64 pid() const { return m_process.processId(); }
  bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
  // The main window's X id ("" when there is none yet).
  QString mainWindow() const;

  // SIGTERM, then waits for the end; false when it did not end in time.
  bool terminate(int timeoutMs = 10000);
  void kill();
  bool waitForExit(int timeoutMs = 10000);
  int exitCode() const { return m_process.exitCode(); }
  QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
  // Everything it wrote to standard error so far (kept in a file of the
  // sandbox, so nothing depends on an event loop in the test).
  QString errorOutput() const;

private:
  QProcess m_process;
  QProcessEnvironment m_env;
  QString m_stderrFile;
};

// Path of the built executable.
QString eterofonPath();

}  // namespace e2e
