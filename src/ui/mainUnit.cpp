// Start-up, closing and shut-down of the controller, and the wiring of its
// subsystems.

#include "ui/mainUnit.h"

#include "core/metody.h"
#include "core/parametry.h"
#include "core/rejestr.h"
#include "core/settings.h"
#include "platform/hotkey/GlobalHotKey.h"
#include "platform/taskbar/TaskbarEntry.h"
#include "playback/playbackcontroller.h"
#include "playback/spectrum.h"
#include "ui/aboutUnit.h"
#include "ui/tray.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSet>

#include <cstdio>
#include <memory>

namespace {

constexpr int kSzerokosc = 339;
constexpr int kWysokosc = 156;
constexpr std::uint32_t kWersjaSilnika = 0x0204;

QString klucz() {
  return Stale().KluczUstawien;
}

// The engine's version as reported, or as forced by
// ETEROFON_TEST_AUDIO_VERSION (a number such as 0x02030000), which lets a
// test show the wrong-version path; nothing else reads that variable.
std::uint32_t engineVersion() {
  bool ok = false;
  const std::uint32_t forced = qEnvironmentVariable("ETEROFON_TEST_AUDIO_VERSION").toUInt(&ok, 0);
  return ok ? forced : PlaybackController::engineVersion();
}

}  // namespace

void notBuiltYet(const char* step) {
  static QSet<QByteArray> reported;
  if (reported.contains(step))
    return;
  reported.insert(step);
  std::fprintf(stderr, "eterofon: %s: not built yet\n", step);
}

TRegulatorForma::TRegulatorForma(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("Eterofon"));
  setFixedSize(kSzerokosc, kWysokosc);
  m_startTimer.setSingleShot(true);
  m_tray = new Tray(this);
  m_hotKey = new GlobalHotKey(this);
  createControls();
  wireSubsystems();
}

TRegulatorForma::~TRegulatorForma() {
  if (m_created)
    FormDestroy();
}

// The player is wired when it is made (createPlayer), as it needs the texts
// start-up composes.
void TRegulatorForma::wireSubsystems() {
  connect(&m_startTimer, &QTimer::timeout, this, &TRegulatorForma::StartTimerTimer);
  // The hot key is the second way, beside the window and the tray, to
  // start and stop playback.
  connect(m_hotKey, &GlobalHotKey::activated, this, &TRegulatorForma::PrzelaczOdtwarzanie);

  connect(m_tray, &Tray::toggleRequested, this, &TRegulatorForma::PrzelaczOdtwarzanie);
  connect(m_tray, &Tray::showHideRequested, this, &TRegulatorForma::RegulacjaMenuItemClick);
  connect(m_tray, &Tray::copyRequested, this, &TRegulatorForma::KopiujMenuItemClick);
  connect(m_tray, &Tray::quitRequested, this, &TRegulatorForma::ZakonczMenuItemClick);
  connect(m_tray, &Tray::aboutRequested, this, &TRegulatorForma::openAboutWindow);

  // The schedule: its window from m_tray's scheduleRequested, its timers.
  // The feeds: m_rssTimer's check, their window.
  connect(&m_rssTimer, &QTimer::timeout, this, &TRegulatorForma::RssTimerTimer);
  connect(m_tray, &Tray::settingsRequested, this, &TRegulatorForma::UstawieniaMenuItemClick);
  // The updates.
}

bool TRegulatorForma::FormCreate(const QStringList& argumenty) {
  installEscapeHook();
  m_ustawienia = CzytajUstawieniaStartowe(klucz());
  placeWindow();
  if (m_ustawienia.naWierzchu == 1)
    setOnTop(true);
  m_stan.ZapisStatusow = m_ustawienia.zapisujStatusy == 1;
  m_stan.PlikStatusow = m_ustawienia.statusyPlik;
  const QString wersja = WersjaPliku(QCoreApplication::applicationFilePath());
  m_stan.NapisDomyslny =
      ZlozNapisDomyslny(QDate::currentDate(), Stale().NazwaProgramu, wersja, Stale().NapisSpecjalny);
  showScrollingText(m_stan.NapisDomyslny);
  m_stan.AgentSieciowy = ZlozAgentSieciowy(Stale().NazwaProgramu, wersja, Stale().AdresStronyProgramu);
  m_stan.Harmonogram = m_ustawienia.ramowkaHarmonogram;
  m_stan.UchwytOknaGlownego = winId();
  if (!engineVersionMatches())
    return false;
  m_tray->setSekundyPodpowiedzi(SekundyZMilisekund(m_ustawienia.czasWyswietlaniaPodpowiedzi));
  registerHotKey();
  const QString przelacznik = PrzelacznikWiersza(argumenty);
  handleSwitch(przelacznik);
  countStart();
  m_rssTimer.setInterval(m_ustawienia.czasAktualizacjiRss);
  // A timer of 0 ms or less would run all the time; such a value means off.
  if (m_ustawienia.aktualizacjaRss == 1 && m_ustawienia.czasAktualizacjiRss > 0)
    m_rssTimer.start();
  m_stan.PrzypomnieniaNaZywo = m_ustawienia.powiadomieniaNaZywo == 1;
  m_stan.CzasPrzypomnienia = SekundyZMilisekund(m_ustawienia.czasPowiadomienNaZywo);
  createSpectrum();
  InicjujDzwiek();
  m_created = true;
  if (przelacznik == QLatin1String("/a"))
    openAboutWindow();
  applySkin();
  return true;
}

void TRegulatorForma::placeWindow() {
  const QScreen* ekran = QGuiApplication::primaryScreen();
  const QRect obszar = ekran ? ekran->availableGeometry() : QRect(0, 0, 1024, 768);
  move(PolozenieOkna(obszar, frameGeometry().size(), m_ustawienia.zapamietujPozycje,
                     m_ustawienia.pozycjaOknaGlownego));
}

bool TRegulatorForma::engineVersionMatches() {
  if (engineVersion() >> 16 == kWersjaSilnika)
    return true;
  QMessageBox::critical(nullptr, Stale().NazwaProgramu + QStringLiteral(" — błąd krytyczny"),
                        QStringLiteral("Nieprawidłowa wersja biblioteki BASS.DLL"));
  return false;
}

void TRegulatorForma::registerHotKey() {
  if (m_hotKey->registerKey() != GlobalHotKey::Result::Registered)
    m_tray->showBalloon(QStringLiteral("Nie można zarezerwować gorącego klawisza (Ctrl+Alt+F12)"),
                        zasobnik::BalloonIcon::Error);
}

void TRegulatorForma::handleSwitch(const QString& przelacznik) {
  if (przelacznik != QLatin1String("/s") || m_ustawienia.odtwarzajPrzyUruchamianiu != 1)
    return;
  m_startTimer.setInterval(qMax(0, m_ustawienia.czasDoRozpoczecia));
  m_startTimer.start();
}

void TRegulatorForma::countStart() {
  // A store that refuses the write costs the count of this start, not the
  // rest of start-up.
  try {
    PodniesLicznikUruchomien(klucz());
  } catch (const SettingsWriteError& e) {
    std::fprintf(stderr, "eterofon: %s not saved: %s\n", settings::IloscUruchomien.name, e.what());
  }
}

void TRegulatorForma::StartTimerTimer() {
  m_startTimer.stop();
  PrzelaczOdtwarzanie();
}

void TRegulatorForma::ZakonczMenuItemClick() {
  m_stan.Zamykanie = true;
  closeModalWindows();
  close();
}

void TRegulatorForma::closeModalWindows() {
  // A modal window open during start-up (the version message, the about
  // window of "/a") runs a loop of its own that quitting does not end.
  const QWidgetList okna = QApplication::topLevelWidgets();
  for (QWidget* okno : okna) {
    auto* dialog = qobject_cast<QDialog*>(okno);
    if (dialog && dialog->isVisible())
      dialog->reject();
  }
}

void TRegulatorForma::closeEvent(QCloseEvent* event) {
  if (!m_stan.Zamykanie) {
    event->ignore();
    hideWindow();
    return;
  }
  if (m_created)
    saveOnExit();
  event->accept();
  QCoreApplication::quit();
}

void TRegulatorForma::showEvent(QShowEvent* event) {
  skipTaskbar(windowHandle());
  QWidget::showEvent(event);
}

// The listening time may fail to save; the position is still tried and the
// program still ends.
void TRegulatorForma::saveOnExit() {
  settings::write(klucz(), settings::CzasSluchania, m_odtwarzacz->SekundySluchania());
  settings::write(klucz(), settings::PozycjaOknaGlownego, TekstPozycji(pos()));
}

void TRegulatorForma::FormDestroy() {
  m_created = false;
  settings::write(klucz(), settings::NaWierzchu, m_stan.ZawszeNaWierzchu ? 1 : 0);
  releaseSound();
  m_hotKey->unregisterKey();
  delete m_widmo;
  m_widmo = nullptr;
}

// The tray menu's item is a toggle: the about window is modal to the main
// window only, so the menu stays usable and choosing the item again closes
// it. Its loop returns however it ends, and it is freed at once.
void TRegulatorForma::openAboutWindow() {
  if (m_stan.OknoInformacjiOtwarte) {
    m_stan.OknoInformacjiOtwarte = false;
    if (m_oknoInformacji)
      m_oknoInformacji->close();
    return;
  }
  m_stan.OknoInformacjiOtwarte = true;
  auto okno = std::make_unique<TInformacjeForma>(QCoreApplication::applicationFilePath(), klucz(), this);
  const int sekundy = m_odtwarzacz ? m_odtwarzacz->SekundySluchania() : m_ustawienia.czasSluchania;
  okno->CzasLabel->setText(okno->CzasLabel->text() + QLatin1Char(' ') + CzasSluchaniaTekst(sekundy));
  m_oknoInformacji = okno.get();
  okno->exec();
  m_stan.OknoInformacjiOtwarte = false;
}
