// The settings window, seen from the controller: opening it, storing and
// applying its values after "OK", undoing its skin preview otherwise.

#include "core/metody.h"
#include "core/parametry.h"
#include "core/settings.h"
#include "ui/mainUnit.h"
#include "ui/settingUnit.h"
#include "ui/widgets/plaintext.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>

namespace {

constexpr int kToolLimitMs = 30000;

}  // namespace

void TRegulatorForma::UstawieniaMenuItemClick() {
  // Chosen again while the window is open: it closes as "Anuluj" does, and
  // the call that opened it finishes the work.
  if (m_settingsWindow != nullptr) {
    m_settingsWindow->reject();
    return;
  }

  const QString folder = QCoreApplication::applicationDirPath();
  SettingsEnvironment env;
  env.key = constants().KluczUstawien;
  env.nazwaProgramu = constants().NazwaProgramu;
  env.programFile = QCoreApplication::applicationFilePath();
  env.skinsFolder = QDir(folder).filePath(QStringLiteral("skins"));
  env.tool = DodajUkosnik(folder) + QStringLiteral("eterionadmin");
  env.toolLimitMs = kToolLimitMs;
  env.applySkin = [this](const QString& name, int hue, int saturation) { setSkin(name, hue, saturation); };

  TUstawieniaForma window(env, this);
  // Modal to the main window only: the tray menu stays usable, so that its
  // item can close the window again.
  window.setWindowModality(Qt::WindowModal);
  if (m_state.ZawszeNaWierzchu)
    window.setWindowFlag(Qt::WindowStaysOnTopHint);
  m_settingsWindow = &window;
  // The closing steps run however the storing below ends.
  struct Closing {
    TRegulatorForma* controller;
    TUstawieniaForma* window;
    ~Closing() {
      settings::write(constants().KluczUstawien, settings::UstawieniaZakladka, window->selectedPage());
      controller->m_settingsWindow = nullptr;
    }
  } closing{this, &window};

  if (window.exec() != QDialog::Accepted) {
    window.restoreSkin();
    return;
  }
  const AppliedSettings w = window.save();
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
  if (!w.toolError.isEmpty())
    plaintext::message(QMessageBox::Critical, constants().NazwaProgramu, w.toolError);
}
