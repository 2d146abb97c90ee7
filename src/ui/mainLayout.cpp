// The window's controls, the tray icon and its menu and balloons, showing and
// hiding, dragging, the volume wheel, always-on-top, the Escape key, the
// skin and the spectrum's timer.

#include "ui/mainUnit.h"

#include "core/parametry.h"
#include "core/rejestr.h"
#include "platform/skory/skinlibrary.h"
#include "platform/skory/windowframe.h"
#include "platform/zasobnik/trayicon.h"
#include "playback/spectrum.h"
#include "ui/widgets/bitmapbutton.h"
#include "ui/widgets/escapehook.h"
#include "ui/widgets/imagebox.h"
#include "ui/widgets/mainview.h"
#include "ui/widgets/marquee.h"
#include "ui/widgets/pictures.h"
#include "ui/widgets/shelllinks.h"
#include "ui/widgets/titlebar.h"
#include "ui/widgets/traymenu.h"
#include "ui/widgets/volumeslider.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QThread>

#include <cmath>

namespace {

constexpr int kOpoznienieKlikniecia = 500;  // ms between a tray click and its effect
constexpr int kPauzaNaKlikniecie = 50;      // ms the main thread sleeps on a tray press
constexpr int kOkresWidma = 33;             // ms between two frames of the spectrum

}  // namespace

void TRegulatorForma::UtworzKontrolki() {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  setFixedSize(MainView::windowSize());
  m_widok = new MainView(this);
  MainMenu = new TrayMenu(this);
  CoolTrayIcon = new zasobnik::TrayIcon(this);
  CoolTrayIcon->setIcons({pictures::trayIcon(0), pictures::trayIcon(1)});
  CoolTrayIcon->setIconIndex(0);
  CoolTrayIcon->setHint(Stale().NazwaProgramu + QStringLiteral(" (zatrzymany)"));
  CoolTrayIcon->setMenu(MainMenu);
  CoolTrayIcon->setVisible(true);
  RegulatorTimer.setInterval(kOpoznienieKlikniecia);
  RegulatorTimer.setSingleShot(true);
  SchowajTimer.setSingleShot(true);
  VisTimer.setInterval(kOkresWidma);
  PolaczZasobnik();
  PolaczMenu();
  PolaczOkno();
}

void TRegulatorForma::PolaczZasobnik() {
  connect(CoolTrayIcon, &zasobnik::TrayIcon::pressed, this, &TRegulatorForma::CoolTrayIconMouseDown);
  connect(CoolTrayIcon, &zasobnik::TrayIcon::clicked, this, &TRegulatorForma::CoolTrayIconClick);
  connect(CoolTrayIcon, &zasobnik::TrayIcon::doubleClicked, this, &TRegulatorForma::CoolTrayIconDblClick);
  connect(CoolTrayIcon, &zasobnik::TrayIcon::balloonShown, this,
          &TRegulatorForma::CoolTrayIconBalloonHintShow);
  connect(&RegulatorTimer, &QTimer::timeout, this, &TRegulatorForma::RegulatorTimerTimer);
  connect(&SchowajTimer, &QTimer::timeout, this, &TRegulatorForma::SchowajTimerTimer);
}

void TRegulatorForma::PolaczMenu() {
  connect(MainMenu->StatusMenuItem, &QAction::triggered, this, &TRegulatorForma::PrzelaczOdtwarzanie);
  connect(MainMenu->RegulacjaMenuItem, &QAction::triggered, this, &TRegulatorForma::RegulacjaMenuItemClick);
  connect(MainMenu->ZadzwonMenuItem, &QAction::triggered, this, &TRegulatorForma::ZadzwonMenuItemClick);
  connect(MainMenu->KopiujMenuItem, &QAction::triggered, this, &TRegulatorForma::KopiujMenuItemClick);
  connect(MainMenu->InformacjeMenuItem, &QAction::triggered, this, &TRegulatorForma::OtworzOknoInformacji);
  connect(MainMenu->ChatMenuItem, &QAction::triggered, this, &TRegulatorForma::ChatMenuItemClick);
  connect(MainMenu->ZakonczMenuItem, &QAction::triggered, this, &TRegulatorForma::ZakonczMenuItemClick);
}

void TRegulatorForma::PolaczOkno() {
  connect(m_widok->StartStopSpeedButton, &QAbstractButton::clicked, this,
          &TRegulatorForma::PrzelaczOdtwarzanie);
  connect(m_widok->StartStopSpeedButton, &BitmapButton::mouseReleased, this,
          &TRegulatorForma::StartStopSpeedButtonMouseUp);
  connect(m_widok->RegulatorTrackBar, &VolumeSlider::positionChanged, this,
          &TRegulatorForma::RegulatorTrackBarChange);
  connect(m_widok->titleBar, &TitleBar::closeClicked, this, &QWidget::close);
  connect(m_widok->titleBar, &TitleBar::onTopReleased, this,
          &TRegulatorForma::sSkinProviderTitleButtons0MouseUp);
  connect(&VisTimer, &QTimer::timeout, this, &TRegulatorForma::VisTimerTimer);
}

// ---- The tray icon ----

void TRegulatorForma::CoolTrayIconMouseDown() {
  QThread::msleep(kPauzaNaKlikniecie);
}

void TRegulatorForma::CoolTrayIconClick() {
  KlikniecieIkony = true;
  RegulatorTimer.start();
}

// The double click runs the menu's default item; its first click must not
// also show or hide the window.
void TRegulatorForma::CoolTrayIconDblClick() {
  KlikniecieIkony = false;
  RegulatorTimer.stop();
  if (QAction* domyslna = MainMenu->defaultAction())
    domyslna->trigger();
}

void TRegulatorForma::RegulatorTimerTimer() {
  RegulatorTimer.stop();
  if (!std::exchange(KlikniecieIkony, false))
    return;
  RegulacjaMenuItemClick();
}

void TRegulatorForma::UstawPodpowiedzIkony(const QString& tekst) {
  CoolTrayIcon->setHint(tekst);
}

// ---- Balloons ----

void TRegulatorForma::PokazDymek(const QString& tekst, IkonaDymka ikona) {
  const auto rodzaj =
      ikona == IkonaDymka::Blad ? zasobnik::BalloonIcon::Error : zasobnik::BalloonIcon::Information;
  CoolTrayIcon->showBalloon(Stale().NazwaProgramu, tekst, rodzaj, SekundyPodpowiedzi, true);
}

// With no display time the balloon stays until the desktop removes it.
void TRegulatorForma::CoolTrayIconBalloonHintShow() {
  if (SekundyPodpowiedzi <= 0)
    return;
  SchowajTimer.setInterval(SekundyPodpowiedzi * 1000);
  SchowajTimer.start();
}

void TRegulatorForma::SchowajTimerTimer() {
  SchowajTimer.stop();
  CoolTrayIcon->hideBalloon();
}

// ---- Showing and hiding ----

void TRegulatorForma::RegulacjaMenuItemClick() {
  if (!OknoUkryte) {
    SchowajOkno();
    return;
  }
  const bool odtwarzanie = OdtwarzanieWlaczone();
  const std::optional<float> glosnosc = odtwarzanie ? GlosnoscStrumienia() : std::nullopt;
  if (glosnosc) {
    m_widok->RegulatorTrackBar->setPosition(int(std::nearbyint(*glosnosc * 100.0f)));
  } else {
    m_widok->RegulatorTrackBar->setPosition(
        CzytajLiczbe(Stale().KluczUstawien, QStringLiteral("PoziomGlosnosci"), 50));
  }
  m_widok->showPlaying(odtwarzanie);
  if (!odtwarzanie)
    PokazNapisPrzewijany(NapisDomyslny);
  m_widok->RegulatorTrackBar->update();
  show();
  raise();
  activateWindow();
  OknoUkryte = false;
  UstawTimery();
}

void TRegulatorForma::SchowajOkno() {
  hide();
  OknoUkryte = true;
  UstawTimery();
}

// The spectrum runs only while it can be seen; the scrolling text moves only
// while the window is shown.
void TRegulatorForma::UstawTimery() {
  m_widok->ScrollingText->setActive(!OknoUkryte);
  const bool widmo = !OknoUkryte && OdtwarzanieWlaczone();
  if (widmo && !VisTimer.isActive())
    VisTimer.start();
  else if (!widmo)
    VisTimer.stop();
}

void TRegulatorForma::PokazStanOkna(bool odtwarzanie) {
  m_widok->showPlaying(odtwarzanie);
  CoolTrayIcon->setIconIndex(odtwarzanie ? 1 : 0);
  MainMenu->showPlaying(odtwarzanie);
  UstawTimery();
}

void TRegulatorForma::PokazNapisPrzewijany(const QString& tekst) {
  m_widok->ScrollingText->setText(tekst);
}

void TRegulatorForma::InstalujHakEscape() {
  auto* hak = new EscapeHook(this);
  connect(hak, &EscapeHook::escapePressed, this, [this] {
    if (!OknoUkryte)
      SchowajOkno();
  });
  qApp->installEventFilter(hak);
}

// ---- The controls ----

void TRegulatorForma::StartStopSpeedButtonMouseUp() {
  m_widok->RegulatorTrackBar->setFocus();
}

void TRegulatorForma::KopiujMenuItemClick() {
  QGuiApplication::clipboard()->setText(BiezacyStatusTekst());
}

void TRegulatorForma::ChatMenuItemClick() {
  shelllinks::open(Stale().AdresCzatu, shelllinks::WebSchemes);
}

void TRegulatorForma::ZadzwonMenuItemClick() {
  shelllinks::open(Stale().AdresSkype, shelllinks::CallSchemes);
}

void TRegulatorForma::sSkinProviderTitleButtons0MouseUp() {
  skory::setStaysOnTop(this, !ZawszeNaWierzchu);
  ZawszeNaWierzchu = !ZawszeNaWierzchu;
  m_widok->showOnTop(ZawszeNaWierzchu);
}

void TRegulatorForma::ZastosujNaWierzchu() {
  skory::setStaysOnTop(this, ZawszeNaWierzchu);
  m_widok->showOnTop(ZawszeNaWierzchu);
}

// ---- Skin ----

void TRegulatorForma::ZastosujSkore() {
  UstawSkore(Ustawienia.skora, Ustawienia.skoraOdcien, Ustawienia.skoraNasycenie);
}

void TRegulatorForma::UstawSkore(const QString& nazwa, int odcien, int nasycenie) {
  const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("skins"));
  const skory::Skin skora = skory::SkinLibrary::load(folder, nazwa, odcien, nasycenie);
  qApp->setStyleSheet(skora.styleSheet);
  m_widok->setSkin(skora);
}

// ---- Spectrum ----

void TRegulatorForma::VisTimerTimer() {
  if (Widmo == nullptr || OknoUkryte || !OdtwarzanieWlaczone())
    return;
  std::array<float, 512> fft{};
  if (!WidmoStrumienia(fft))
    return;
  TSpectrum::Frame ramka{};
  std::copy(fft.begin(), fft.end(), ramka.begin());
  QPainter obraz(&m_widok->VisImage->picture());
  Widmo->Draw(obraz, ramka, 0, -1);
  obraz.end();
  m_widok->VisImage->refresh();
}

void TRegulatorForma::OtworzOknoInformacji() {
  NieZbudowane("about window");
}
