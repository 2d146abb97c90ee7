// The window: its controls, showing and hiding, dragging, the volume wheel,
// always-on-top, the Escape key, the skin and the spectrum's timer.

#include "ui/mainUnit.h"

#include "core/parametry.h"
#include "core/settings.h"
#include "platform/skory/skinlibrary.h"
#include "platform/skory/windowframe.h"
#include "playback/playbackcontroller.h"
#include "playback/spectrum.h"
#include "ui/tray.h"
#include "ui/widgets/bitmapbutton.h"
#include "ui/widgets/escapehook.h"
#include "ui/widgets/imagebox.h"
#include "ui/widgets/mainview.h"
#include "ui/widgets/marquee.h"
#include "ui/widgets/titlebar.h"
#include "ui/widgets/volumeslider.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QPainter>

#include <cmath>

namespace {

constexpr int kOkresWidma = 33;  // ms between two frames of the spectrum

}  // namespace

void TRegulatorForma::createControls() {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  setFixedSize(MainView::windowSize());
  m_widok = new MainView(this);
  m_visTimer.setInterval(kOkresWidma);
  connectWindow();
}

void TRegulatorForma::connectWindow() {
  connect(m_widok->StartStopSpeedButton, &QAbstractButton::clicked, this,
          &TRegulatorForma::PrzelaczOdtwarzanie);
  connect(m_widok->StartStopSpeedButton, &BitmapButton::mouseReleased, this,
          &TRegulatorForma::StartStopSpeedButtonMouseUp);
  connect(m_widok->RegulatorTrackBar, &VolumeSlider::positionChanged, this,
          &TRegulatorForma::RegulatorTrackBarChange);
  connect(m_widok->titleBar, &TitleBar::closeClicked, this, &QWidget::close);
  connect(m_widok->titleBar, &TitleBar::onTopReleased, this,
          &TRegulatorForma::sSkinProviderTitleButtons0MouseUp);
  connect(&m_visTimer, &QTimer::timeout, this, &TRegulatorForma::VisTimerTimer);
}

// ---- Showing and hiding ----

void TRegulatorForma::RegulacjaMenuItemClick() {
  if (!m_stan.OknoUkryte) {
    hideWindow();
    return;
  }
  const bool odtwarzanie = isPlaying();
  const std::optional<float> glosnosc = odtwarzanie ? m_odtwarzacz->volume() : std::nullopt;
  m_widok->RegulatorTrackBar->setPosition(
      glosnosc ? int(std::nearbyint(*glosnosc * 100.0f))
               : settings::read(Stale().KluczUstawien, settings::PoziomGlosnosci));
  m_widok->showPlaying(odtwarzanie);
  if (!odtwarzanie)
    showScrollingText(m_stan.NapisDomyslny);
  m_widok->RegulatorTrackBar->update();
  show();
  raise();
  activateWindow();
  m_stan.OknoUkryte = false;
  updateTimers();
}

void TRegulatorForma::hideWindow() {
  hide();
  m_stan.OknoUkryte = true;
  updateTimers();
}

// The spectrum runs only while it can be seen; the scrolling text moves only
// while the window is shown.
void TRegulatorForma::updateTimers() {
  m_widok->ScrollingText->setActive(!m_stan.OknoUkryte);
  const bool widmo = !m_stan.OknoUkryte && isPlaying();
  if (widmo && !m_visTimer.isActive())
    m_visTimer.start();
  else if (!widmo)
    m_visTimer.stop();
}

// The window's and the tray's side of PokazStanOdtwarzania.
void TRegulatorForma::showPlayingState(bool odtwarzanie) {
  m_widok->showPlaying(odtwarzanie);
  m_tray->showPlaying(odtwarzanie);
  updateTimers();
}

void TRegulatorForma::showScrollingText(const QString& tekst) {
  m_widok->ScrollingText->setText(tekst);
}

void TRegulatorForma::installEscapeHook() {
  auto* hak = new EscapeHook(this);
  connect(hak, &EscapeHook::escapePressed, this, [this] {
    if (!m_stan.OknoUkryte)
      hideWindow();
  });
  qApp->installEventFilter(hak);
}

// ---- The controls ----

void TRegulatorForma::StartStopSpeedButtonMouseUp() {
  m_widok->RegulatorTrackBar->setFocus();
}

void TRegulatorForma::KopiujMenuItemClick() {
  QGuiApplication::clipboard()->setText(m_odtwarzacz ? m_odtwarzacz->BiezacyStatus() : QString());
}

void TRegulatorForma::sSkinProviderTitleButtons0MouseUp() {
  setOnTop(!m_stan.ZawszeNaWierzchu);
}

void TRegulatorForma::setOnTop(bool onTop) {
  skory::setStaysOnTop(this, onTop);
  m_stan.ZawszeNaWierzchu = onTop;
  m_widok->showOnTop(onTop);
}

// ---- Skin ----

void TRegulatorForma::applySkin() {
  UstawSkore(m_ustawienia.skora, m_ustawienia.skoraOdcien, m_ustawienia.skoraNasycenie);
}

void TRegulatorForma::UstawSkore(const QString& nazwa, int odcien, int nasycenie) {
  const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("skins"));
  const skory::Skin skora = skory::SkinLibrary::load(folder, nazwa, odcien, nasycenie);
  qApp->setStyleSheet(skora.styleSheet);
  m_widok->setSkin(skora);
}

// ---- Spectrum ----

void TRegulatorForma::VisTimerTimer() {
  if (m_widmo == nullptr || m_stan.OknoUkryte || !isPlaying())
    return;
  std::array<float, 512> fft{};
  if (!m_odtwarzacz->spectrum(fft))
    return;
  TSpectrum::Frame ramka{};
  std::copy(fft.begin(), fft.end(), ramka.begin());
  QPainter obraz(&m_widok->VisImage->picture());
  m_widmo->Draw(obraz, ramka, 0, -1);
  obraz.end();
  m_widok->VisImage->refresh();
}
