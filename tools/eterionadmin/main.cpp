// eterionadmin: switches the program's start with the desktop session.
//   eterionadmin /ustawStart "<path>"  the session runs "<path>" /s at login
//   eterionadmin /usunStart            it no longer does
// Exit status 0 on success, 1 when the entry could not be changed, 2 for
// wrong arguments.

#include "platform/autostart/desktopentry.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>

namespace {

const QString kProgramName = QStringLiteral(ETEROFON_PROGRAM_NAME);

int fail(const QString& message, int status) {
  std::fprintf(stderr, "eterionadmin: %s\n", qUtf8Printable(message));
  return status;
}

}  // namespace

int main(int argc, char* argv[]) {
  const QCoreApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments().mid(1);
  const QString command = arguments.value(0).toLower();
  if (command == QLatin1String("/ustawstart") && arguments.size() == 2) {
    const QString path = arguments[1];
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
      return fail(QStringLiteral("ścieżka programu musi być bezwzględna"), 2);
    const QString error = autostart::writeEntry(kProgramName, {path, QStringLiteral("/s")});
    return error.isEmpty() ? 0 : fail(error, 1);
  }
  if (command == QLatin1String("/usunstart") && arguments.size() == 1) {
    const QString error = autostart::removeEntry(kProgramName);
    return error.isEmpty() ? 0 : fail(error, 1);
  }
  return fail(QStringLiteral("użycie: eterionadmin /ustawStart \"<ścieżka>\" | /usunStart"), 2);
}
