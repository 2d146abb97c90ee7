// The settings window, seen from the controller: opening it, storing and
// applying its values after "OK", undoing its skin preview otherwise.

#include "core/metody.h"
#include "core/parametry.h"
#include "core/settings.h"
#include "ui/mainUnit.h"
#include "ui/settingUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>

namespace {

constexpr int kLimitNarzedziaMs = 30000;

}  // namespace

void TRegulatorForma::UstawieniaMenuItemClick() {
  // Chosen again while the window is open: it closes as "Anuluj" does, and
  // the call that opened it finishes the work.
  if (m_settingsWindow != nullptr) {
    m_settingsWindow->reject();
    return;
  }

  const QString folder = QCoreApplication::applicationDirPath();
  OtoczenieUstawien otoczenie;
  otoczenie.klucz = constants().KluczUstawien;
  otoczenie.nazwaProgramu = constants().NazwaProgramu;
  otoczenie.plikProgramu = QCoreApplication::applicationFilePath();
  otoczenie.folderSkor = QDir(folder).filePath(QStringLiteral("skins"));
  otoczenie.narzedzie = DodajUkosnik(folder) + QStringLiteral("eterionadmin");
  otoczenie.limitNarzedziaMs = kLimitNarzedziaMs;
  otoczenie.skora = [this](const QString& nazwa, int odcien, int nasycenie) {
    UstawSkore(nazwa, odcien, nasycenie);
  };

  TUstawieniaForma okno(otoczenie, this);
  // Modal to the main window only: the tray menu stays usable, so that its
  // item can close the window again.
  okno.setWindowModality(Qt::WindowModal);
  if (m_state.ZawszeNaWierzchu)
    okno.setWindowFlag(Qt::WindowStaysOnTopHint);
  m_settingsWindow = &okno;
  // The closing steps run however the storing below ends.
  struct Zamkniecie {
    TRegulatorForma* forma;
    TUstawieniaForma* okno;
    ~Zamkniecie() {
      settings::write(constants().KluczUstawien, settings::UstawieniaZakladka, okno->zakladka());
      forma->m_settingsWindow = nullptr;
    }
  } zamkniecie{this, &okno};

  if (okno.exec() != QDialog::Accepted) {
    okno.przywrocSkore();
    return;
  }
  const ZastosujUstawienia w = okno.zapisz();
  m_startup.skora = w.skora;
  m_startup.skoraOdcien = w.skoraOdcien;
  m_startup.skoraNasycenie = w.skoraNasycenie;
  m_startup.zapamietujPozycje = w.zapamietujPozycje;
  m_startup.odtwarzajPrzyUruchamianiu = w.odtwarzajPrzyUruchamianiu;
  m_startup.aktualizacjaRss = w.aktualizacjaRss ? 1 : 0;
  m_startup.czasAktualizacjiRss = w.czasAktualizacjiRss;
  m_rssTimer.setInterval(w.czasAktualizacjiRss);
  if (w.aktualizacjaRss)
    m_rssTimer.start();
  else
    m_rssTimer.stop();
  m_state.PrzypomnieniaNaZywo = w.przypomnieniaNaZywo;
  m_state.CzasPrzypomnienia = w.czasPrzypomnienia;
  m_state.ZapisStatusow = w.zapisStatusow;
  m_state.PlikStatusow = w.plikStatusow;
  if (!w.bladNarzedzia.isEmpty())
    QMessageBox::critical(nullptr, constants().NazwaProgramu, w.bladNarzedzia);
}
