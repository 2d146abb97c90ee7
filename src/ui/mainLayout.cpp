// The window: its controls, showing and hiding, dragging, the volume wheel,
// always-on-top, the Escape key, the skin and the spectrum's timer.

#include "ui/mainUnit.h"

#include "core/parametry.h"
#include "core/settings.h"
#include "platform/skory/appearance.h"
#include "platform/skory/skinlibrary.h"
#include "platform/skory/windowframe.h"
#include "playback/playbackcontroller.h"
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

#include <cmath>

void TRegulatorForma::createControls() {
  // Replaces the flags and the size the constructor has just set. The view must exist before
  // wireSubsystems and createSchedule run, as both use it.
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  setFixedSize(MainView::windowSize());
  m_view = new MainView(this);
  connectWindow();
}

void TRegulatorForma::connectWindow() {
  connect(m_view->StartStopSpeedButton, &QAbstractButton::clicked, this,
          &TRegulatorForma::PrzelaczOdtwarzanie);
  connect(m_view->StartStopSpeedButton, &BitmapButton::mouseReleased, this,
          &TRegulatorForma::StartStopSpeedButtonMouseUp);
  connect(m_view->RegulatorTrackBar, &VolumeSlider::positionChanged, this,
          &TRegulatorForma::RegulatorTrackBarChange);
  // Leads to closeEvent, which only hides the window unless Zamykanie is set.
  connect(m_view->titleBar, &TitleBar::closeClicked, this, &QWidget::close);
  connect(m_view->titleBar, &TitleBar::onTopReleased, this,
          &TRegulatorForma::sSkinProviderTitleButtons0MouseUp);
  connect(m_view, &MainView::spectrumFrameDue, this, &TRegulatorForma::VisTimerTimer);
}

// ---- Showing and hiding ----

void TRegulatorForma::RegulacjaMenuItemClick() {
  // One command both shows and hides: a visible window is hidden here and nothing else happens.
  if (!m_state.OknoUkryte) {
    hideWindow();
    return;
  }
  const bool playing = isPlaying();
  const std::optional<float> volume = playing ? m_player->volume() : std::nullopt;
  // The player's volume is a fraction, rounded to a whole percentage: 0.758 gives 76, where plain
  // truncation would give 75. When nothing plays, or the player reports no volume, the stored
  // setting is used instead.
  m_view->RegulatorTrackBar->setPosition(
      volume ? int(std::nearbyint(*volume * 100.0f))
             : settings::read(constants().KluczUstawien, settings::PoziomGlosnosci));
  m_view->showPlaying(playing);
  // During playback the text comes from the player's scrollingText signal, so the idle text is put
  // back only at rest.
  if (!playing)
    showScrollingText(m_state.NapisDomyslny);
  m_view->RegulatorTrackBar->update();
  show();
  raise();
  activateWindow();
  // The flag must change before updateTimers, which reads it to decide what runs.
  m_state.OknoUkryte = false;
  updateTimers();
}

// Shared by the toggle command, the Escape key and closeEvent. Playback is not touched.
void TRegulatorForma::hideWindow() {
  hide();
  m_state.OknoUkryte = true;
  updateTimers();
}

// The spectrum runs only while it can be seen; the scrolling text moves only
// while the window is shown.
void TRegulatorForma::updateTimers() {
  m_view->ScrollingText->setActive(!m_state.OknoUkryte);
  m_view->setSpectrumRunning(!m_state.OknoUkryte && isPlaying());
}

// The window's and the tray's side of PokazStanOdtwarzania.
void TRegulatorForma::showPlayingState(bool playing) {
  m_view->showPlaying(playing);
  m_tray->showPlaying(playing);
  updateTimers();
}

void TRegulatorForma::showScrollingText(const QString& text) {
  m_view->ScrollingText->setText(text);
}

void TRegulatorForma::installEscapeHook() {
  auto* hook = new EscapeHook(this);
  connect(hook, &EscapeHook::escapePressed, this, [this] {
    if (!m_state.OknoUkryte)
      hideWindow();
  });
  // Installed on the application, the filter sees events for its other windows too, not just this
  // one. With the window already hidden, the handler does nothing.
  qApp->installEventFilter(hook);
}

// ---- The controls ----

void TRegulatorForma::StartStopSpeedButtonMouseUp() {
  // Moves the keyboard focus off the playback button once the mouse is released, so later keys go
  // to the volume slider.
  m_view->RegulatorTrackBar->setFocus();
}

void TRegulatorForma::KopiujMenuItemClick() {
  // Before the player exists an empty text is set, replacing what the clipboard held.
  QGuiApplication::clipboard()->setText(m_player ? m_player->BiezacyStatus() : QString());
}

void TRegulatorForma::sSkinProviderTitleButtons0MouseUp() {
  setOnTop(!m_state.ZawszeNaWierzchu);
}

// Used at start-up and by the title bar button. The flag kept here is what the button inverts and
// what FormDestroy saves.
void TRegulatorForma::setOnTop(bool onTop) {
  skory::setStaysOnTop(this, onTop);
  m_state.ZawszeNaWierzchu = onTop;
  m_view->showOnTop(onTop);
}

// ---- Skin ----

void TRegulatorForma::applySkin() {
  // Reads the values loaded at start-up, which the settings window replaces after "OK".
  setSkin(m_startup.skora, m_startup.skoraOdcien, m_startup.skoraNasycenie);
}

// Also serves the settings window's preview, so it stores nothing: a cancelled preview leaves
// m_startup as it was.
void TRegulatorForma::setSkin(const QString& name, int hue, int saturation) {
  const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("skins"));
  const skory::Skin skin = skory::SkinLibrary::load(folder, name, hue, saturation);
  skory::applyToProgram(skin);
  m_view->setSkin(skin);
}

// ---- Spectrum ----

void TRegulatorForma::VisTimerTimer() {
  // A frame may still come due after hiding or stopping; it is then dropped.
  if (m_state.OknoUkryte || !isPlaying())
    return;
  m_view->paintSpectrumFrame();
}
