// Start-up, closing and shut-down of the controller, and the wiring of its
// subsystems.

#include "ui/mainUnit.h"

#include "core/metody.h"
#include "core/parametry.h"
#include "core/settings.h"
#include "platform/hotkey/GlobalHotKey.h"
#include "platform/session/networkwatcher.h"
#include "platform/session/sleepwatcher.h"
#include "platform/taskbar/TaskbarEntry.h"
#include "playback/headstart.h"
#include "playback/playbackcontroller.h"
#include "playback/spectrum.h"
#include "ui/aboutUnit.h"
#include "ui/mediacontrols.h"
#include "ui/tray.h"
#include "ui/widgets/mainview.h"
#include "ui/widgets/volumeslider.h"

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

constexpr int kWidth = 339;
constexpr int kHeight = 156;
constexpr std::uint32_t kEngineVersion = 0x0204;

QString settingsKey() {
  return constants().KluczUstawien;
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
  setFixedSize(kWidth, kHeight);
  m_startTimer.setSingleShot(true);
  m_tray = new Tray(this);
  m_hotKey = new GlobalHotKey(this);
  m_sleep = new SleepWatcher(this);
  m_network = new NetworkWatcher(this);
  createControls();
  wireSubsystems();
  createSchedule();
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
  connect(m_hotKey, &GlobalHotKey::refused, this, &TRegulatorForma::showHotKeyRefused);
  // Playback cut by the system's sleep or the network's loss comes back by itself.
  connect(m_sleep, &SleepWatcher::sleepingChanged, this, [this](bool sleeping) {
    if (m_player)
      m_player->setSleeping(sleeping);
  });
  connect(m_network, &NetworkWatcher::availabilityChanged, this, [this](bool available) {
    if (m_player)
      m_player->setNetworkAvailable(available);
  });

  connect(m_tray, &Tray::toggleRequested, this, &TRegulatorForma::PrzelaczOdtwarzanie);
  connect(m_tray, &Tray::showHideRequested, this, &TRegulatorForma::RegulacjaMenuItemClick);
  connect(m_tray, &Tray::copyRequested, this, &TRegulatorForma::KopiujMenuItemClick);
  connect(m_tray, &Tray::quitRequested, this, &TRegulatorForma::ZakonczMenuItemClick);
  connect(m_tray, &Tray::aboutRequested, this, &TRegulatorForma::openAboutWindow);

  // The desktop's media controls: the same toggle, the window, "&Zakończ",
  // and the volume slider both ways. They follow the player from createPlayer().
  m_media = new MediaControls(constants().NazwaProgramu,
                              settings::read(settingsKey(), settings::PoziomGlosnosci), this);
  connect(m_media, &MediaControls::toggleRequested, this, &TRegulatorForma::PrzelaczOdtwarzanie);
  connect(m_media, &MediaControls::raiseRequested, this, [this] {
    if (m_state.OknoUkryte)
      return RegulacjaMenuItemClick();
    raise();
    activateWindow();
  });
  connect(m_media, &MediaControls::quitRequested, this, &TRegulatorForma::ZakonczMenuItemClick);
  connect(m_media, &MediaControls::volumeRequested, m_view->RegulatorTrackBar, &VolumeSlider::setPosition);
  connect(m_view->RegulatorTrackBar, &VolumeSlider::positionChanged, m_media, &MediaControls::showVolume);

  // The schedule: its timers and refresh in createSchedule(); its window from
  // m_tray's scheduleRequested.
  // The feeds and the updates (createFeeds): m_rssTimer's check, their
  // windows.
  connect(&m_rssTimer, &QTimer::timeout, this, &TRegulatorForma::RssTimerTimer);
  connect(m_tray, &Tray::settingsRequested, this, &TRegulatorForma::UstawieniaMenuItemClick);
}

bool TRegulatorForma::FormCreate(const QStringList& arguments) {
  installEscapeHook();
  m_startup = readStartupSettings(settingsKey());
  placeWindow();
  if (m_startup.naWierzchu == 1)
    setOnTop(true);
  m_state.ZapisStatusow = m_startup.zapisujStatusy == 1;
  m_state.PlikStatusow = m_startup.statusyPlik;
  const QString version = WersjaPliku(QCoreApplication::applicationFilePath());
  m_state.NapisDomyslny =
      composeIdleText(QDate::currentDate(), constants().NazwaProgramu, version, constants().NapisSpecjalny);
  showScrollingText(m_state.NapisDomyslny);
  m_state.AgentSieciowy =
      composeUserAgent(constants().NazwaProgramu, version, constants().AdresStronyProgramu);
  m_state.Harmonogram = m_startup.ramowkaHarmonogram;
  m_state.UchwytOknaGlownego = winId();
  if (!engineVersionMatches())
    return false;
  m_tray->setSekundyPodpowiedzi(secondsFromMilliseconds(m_startup.czasWyswietlaniaPodpowiedzi));
  registerHotKey();
  const QString cmdSwitch = commandLineSwitch(arguments);
  handleSwitch(cmdSwitch);
  countLaunch(settingsKey());
  createFeeds();
  m_rssTimer.setInterval(m_startup.czasAktualizacjiRss);
  // A timer of 0 ms or less would run all the time; such a value means off.
  if (m_startup.aktualizacjaRss == 1 && m_startup.czasAktualizacjiRss > 0)
    m_rssTimer.start();
  m_state.PrzypomnieniaNaZywo = m_startup.powiadomieniaNaZywo == 1;
  m_state.CzasPrzypomnienia = secondsFromMilliseconds(m_startup.czasPowiadomienNaZywo);
  createSpectrum();
  InicjujDzwiek();
  startScheduleTimers();
  m_created = true;
  if (cmdSwitch == QLatin1String("/a"))
    openAboutWindow();
  applySkin();
  return true;
}

void TRegulatorForma::placeWindow() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect workArea = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  move(windowPosition(workArea, frameGeometry().size(), m_startup.zapamietujPozycje,
                      m_startup.pozycjaOknaGlownego));
}

bool TRegulatorForma::engineVersionMatches() {
  if (engineVersion() >> 16 == kEngineVersion)
    return true;
  QMessageBox::critical(nullptr, constants().NazwaProgramu + QStringLiteral(" — błąd krytyczny"),
                        QStringLiteral("Nieprawidłowa wersja biblioteki BASS.DLL"));
  return false;
}

// Through the desktop portal the answer comes later, as refused() or nothing.
void TRegulatorForma::registerHotKey() {
  const GlobalHotKey::Result result = m_hotKey->registerKey();
  if (result != GlobalHotKey::Result::Registered && result != GlobalHotKey::Result::Pending)
    showHotKeyRefused();
}

void TRegulatorForma::showHotKeyRefused() {
  m_tray->showBalloon(QStringLiteral("Nie można zarezerwować gorącego klawisza (Ctrl+Alt+F12)"),
                      zasobnik::BalloonIcon::Error);
}

void TRegulatorForma::handleSwitch(const QString& cmdSwitch) {
  if (!autostartPlays(cmdSwitch, m_startup.odtwarzajPrzyUruchamianiu))
    return;
  m_startTimer.setInterval(qMax(0, m_startup.czasDoRozpoczecia));
  m_startTimer.start();
}

void TRegulatorForma::StartTimerTimer() {
  m_startTimer.stop();
  PrzelaczOdtwarzanie();
}

void TRegulatorForma::ZakonczMenuItemClick() {
  m_state.Zamykanie = true;
  closeModalWindows();
  close();
}

void TRegulatorForma::closeModalWindows() {
  // A modal window open during start-up (the version message, the about
  // window of "/a") runs a loop of its own that quitting does not end.
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (QWidget* window : windows) {
    auto* dialog = qobject_cast<QDialog*>(window);
    if (dialog && dialog->isVisible())
      dialog->reject();
  }
}

void TRegulatorForma::closeEvent(QCloseEvent* event) {
  if (!m_state.Zamykanie) {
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
  settings::write(settingsKey(), settings::CzasSluchania, m_player->SekundySluchania());
  settings::write(settingsKey(), settings::PozycjaOknaGlownego, positionText(pos()));
}

void TRegulatorForma::FormDestroy() {
  m_created = false;
  settings::write(settingsKey(), settings::NaWierzchu, m_state.ZawszeNaWierzchu ? 1 : 0);
  m_view->setSpectrumPainter({});
  releaseSound();
  m_hotKey->unregisterKey();
  delete m_spectrum;
  m_spectrum = nullptr;
}

// The tray menu's item is a toggle: the about window is modal to the main
// window only, so the menu stays usable and choosing the item again closes
// it. Its loop returns however it ends, and it is freed at once.
void TRegulatorForma::openAboutWindow() {
  if (m_state.OknoInformacjiOtwarte) {
    m_state.OknoInformacjiOtwarte = false;
    if (m_aboutWindow)
      m_aboutWindow->close();
    return;
  }
  m_state.OknoInformacjiOtwarte = true;
  auto window =
      std::make_unique<TInformacjeForma>(QCoreApplication::applicationFilePath(), settingsKey(), this);
  const int seconds = m_player ? m_player->SekundySluchania() : m_startup.czasSluchania;
  window->CzasLabel->setText(window->CzasLabel->text() + QLatin1Char(' ') + CzasSluchaniaTekst(seconds));
  m_aboutWindow = window.get();
  window->exec();
  m_state.OknoInformacjiOtwarte = false;
}
