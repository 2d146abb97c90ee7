#pragma once
// A D-Bus bus of one test's own (dbus-daemon with the session bus's rules),
// for services that stand in for the desktop's or the system's: given to
// the program as its session bus or as its system bus. Stopped with the
// object, together with every helper started on it.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <memory>
#include <vector>

namespace e2e {

class PrivateBus {
public:
  PrivateBus();
  ~PrivateBus();

  bool isValid() const { return !m_address.isEmpty(); }
  QString address() const { return m_address; }

  // A program of the test speaking a line protocol on the bus: it prints
  // "ready" once it serves, and answers each command line with one line.
  // `variable` names the bus it is given (DBUS_SESSION_BUS_ADDRESS or
  // DBUS_SYSTEM_BUS_ADDRESS). Null when it did not become ready.
  QProcess* startService(const QString& program, const QStringList& args, const QString& variable);
  // A real notification daemon (dunst, on the test desktop's display) on
  // this bus, with every Notify call captured to the returned file, in the
  // form NotifyLog reads. Empty when it did not come up.
  QString startNotifications();

private:
  // `output`: a file for its standard output; none: read by the test.
  QProcess* startHelper(const QString& program, const QStringList& args, const QString& variable,
                        const QString& output = {});

  QProcess m_daemon;
  QString m_address;
  std::vector<std::unique_ptr<QProcess>> m_helpers;  // stopped in reverse order
  QString m_captureFile;
};

// Sends one command line to a service started by startService and returns
// its one-line answer ("" when none came).
QString command(QProcess& service, const QByteArray& line, int timeoutMs = 5000);
// Reads the service's next line, waiting for it.
QString nextLine(QProcess& service, int timeoutMs = 5000);

}  // namespace e2e
