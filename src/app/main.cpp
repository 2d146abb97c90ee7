// The program entry: one copy per user, the constant texts made plain, a
// leftover installer removed, then the controller runs hidden in the tray
// until a real exit.

#include "core/metody.h"
#include "core/parametry.h"
#include "platform/exceptlog/ExceptLog.h"
#include "platform/instance/SingleInstance.h"
#include "platform/session/TerminationSignals.h"
#include "platform/system/processtuning.h"
#include "ui/mainUnit.h"

#include <QApplication>
#include <QFile>
#include <QSessionManager>

namespace {

// Only from the per-user folder: without one, a bare file name would name a
// file in whatever folder the program was started from.
void usunPozostalyInstalator() {
  const QString katalog = KatalogTymczasowy();
  const QString plik = constants().PlikInstalatora;
  if (!katalog.isEmpty() && !plik.isEmpty())
    QFile::remove(katalog + plik);
}

}  // namespace

int main(int argc, char** argv) {
  platform::tuneProcess();
  installExceptionLog();
  const SingleInstance kopia(QStringLiteral("Eterofon"));
  if (!kopia.isFirst())
    return 0;
  decodeConstantTexts();
  usunPozostalyInstalator();

  QApplication app(argc, argv);
  platform::endStartupTuning();
  QApplication::setApplicationName(QStringLiteral("Eterofon"));
  QGuiApplication::setDesktopFileName(QStringLiteral(ETEROFON_APP_ID));
  QApplication::setQuitOnLastWindowClosed(false);

  // Ending the session and the termination signals take the "&Zakończ" path,
  // so nothing is lost.
  TerminationSignals sygnaly;
  TRegulatorForma forma;
  QObject::connect(&sygnaly, &TerminationSignals::terminationRequested, &forma,
                   &TRegulatorForma::ZakonczMenuItemClick);
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &forma,
                   [&forma](QSessionManager&) { forma.ZakonczMenuItemClick(); });

  if (!forma.FormCreate(QCoreApplication::arguments()))
    return 1;
  // A real exit asked for while start-up ran (for example during the about
  // window) has already saved; the loop would never end.
  if (forma.state().Zamykanie)
    return 0;
  return app.exec();
}
