// The program entry: one copy per user, the constant texts made plain, a
// leftover installer removed, then the controller runs hidden in the tray
// until a real exit.

#include "core/metody.h"
#include "core/parametry.h"
#include "platform/exceptlog/ExceptLog.h"
#include "platform/instance/SingleInstance.h"
#include "platform/session/TerminationSignals.h"
#include "platform/system/processtuning.h"
#include "playback/headstart.h"
#include "ui/mainUnit.h"

#include <QApplication>
#include <QFile>
#include <QSessionManager>

namespace {

// Only from the per-user folder: without one, a bare file name would name a
// file in whatever folder the program was started from.
void removeLeftoverInstaller() {
  const QString folder = KatalogTymczasowy();
  const QString fileName = constants().PlikInstalatora;
  if (!folder.isEmpty() && !fileName.isEmpty())
    QFile::remove(folder + fileName);
}

// The arguments as given, before the application object takes its own
// options out of them.
QStringList argumentsOf(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i)
    arguments.append(QString::fromLocal8Bit(argv[i]));
  return arguments;
}

}  // namespace

int main(int argc, char** argv) {
  platform::tuneProcess();
  installExceptionLog();
  const SingleInstance instance(QStringLiteral("Eterofon"));
  if (!instance.isFirst())
    return 0;
  decodeConstantTexts();
  const QStringList arguments = argumentsOf(argc, argv);

  QApplication app(argc, argv);
  // The display connection has read what tuneProcess set; the environment
  // is put back before any thread of ours starts, since the network and
  // sound libraries read it without Qt's lock.
  platform::endStartupTuning();
  // An autostart's network and sound output need nothing of the window:
  // they begin now and run while it is built.
  std::shared_ptr<HeadStart> headStart = startPlaybackEarly(arguments);
  removeLeftoverInstaller();

  QApplication::setApplicationName(QStringLiteral("Eterofon"));
  QGuiApplication::setDesktopFileName(QStringLiteral(ETEROFON_APP_ID));
  QApplication::setQuitOnLastWindowClosed(false);

  // Ending the session and the termination signals take the "&Zakończ" path,
  // so nothing is lost.
  TerminationSignals termination;
  TRegulatorForma controller;
  controller.setHeadStart(std::move(headStart));
  QObject::connect(&termination, &TerminationSignals::terminationRequested, &controller,
                   &TRegulatorForma::ZakonczMenuItemClick);
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &controller,
                   [&controller](QSessionManager&) { controller.ZakonczMenuItemClick(); });

  if (!controller.FormCreate(QCoreApplication::arguments()))
    return 1;
  // A real exit asked for while start-up ran (for example during the about
  // window) has already saved; the loop would never end.
  if (controller.state().Zamykanie)
    return 0;
  return app.exec();
}
