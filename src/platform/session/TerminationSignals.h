#pragma once
// Turns the signals that ask a process to end (SIGTERM, SIGHUP, SIGINT) into
// a Qt signal on the main thread, so that ending the session or `kill` takes
// the program's ordinary exit path and nothing is lost. The handler only
// writes the signal number into a pipe; the event loop reads it.

#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject {
  Q_OBJECT
public:
  // Installs the handlers; only one instance may exist at a time.
  explicit TerminationSignals(QObject* parent = nullptr);
  // Puts the default handlers back.
  ~TerminationSignals() override;

Q_SIGNALS:
  // Emitted on the main thread once per signal received.
  void terminationRequested(int signalNumber);

private:
  void readPipe();

  QSocketNotifier* m_notifier = nullptr;
};
