#pragma once
// Runs another program and waits for it.

#include <QString>
#include <QStringList>
#include <functional>

class QObject;

// Starts `program` with the arguments of `arguments` (split as a shell would:
// quotes group words) and blocks until it ends. Returns the empty text when
// it ran, else a Polish message saying why it could not be started.
QString runAndWait(const QString& program, const QString& arguments);

// Starts `program` with `arguments` as they are (no shell) and does not wait
// for it; `environment` ("NAME=value") is added to ours. False when it could
// not be started.
bool startDetached(const QString& program, const QStringList& arguments, const QStringList& environment = {});

// Starts `program` with `arguments` as they are (no shell), `environment`
// added to ours, and does not block: `done` is called on this thread with
// true when the program ended by itself with status 0, false when it could
// not start, failed, or still ran after `timeoutMs` (it is then killed). The
// run belongs to `owner`: when `owner` goes away first, the program is killed
// and `done` is not called.
void runThen(const QString& program, const QStringList& arguments, const QStringList& environment,
             int timeoutMs, QObject* owner, std::function<void(bool succeeded)> done);

// Starts `program` with `arguments` exactly as given (no shell, no
// splitting) and waits for it at most `timeoutMs`; a program still running
// then is killed. Returns the empty text when it ran to its end, else a
// Polish message saying why not.
QString runAndWait(const QString& program, const QStringList& arguments, int timeoutMs);

// The path of this program's executable file, also before the application
// object exists; empty when the system does not tell.
QString runningExecutable();
