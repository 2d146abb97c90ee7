// The player: made and wired on first use, the playback toggle, the
// listening time, the volume slider and the spectrum renderer.

#include "ui/mainUnit.h"

#include "core/metody.h"
#include "core/parametry.h"
#include "core/settings.h"
#include "playback/headstart.h"
#include "playback/playbackcontroller.h"
#include "playback/spectrum.h"
#include "ui/mediacontrols.h"
#include "ui/tray.h"
#include "ui/widgets/mainview.h"

#include <QCoreApplication>

#include <functional>

namespace {

constexpr int kListeningTickMs = 1000;  // ms, one tick adds one second of listening

}  // namespace

// The player shows what it does through the window's own texts: balloons,
// the tray hint, the scrolling text and the playing state.
void TRegulatorForma::createPlayer() {
  PlaybackTexts texts;
  texts.nazwaProgramu = constants().NazwaProgramu;
  texts.kluczUstawien = constants().KluczUstawien;
  texts.adresListyOdtwarzania = constants().AdresListyOdtwarzania;
  texts.adresSerwisu = constants().AdresSerwisu;
  texts.nazwaAgenta = constants().NazwaAgenta;
  texts.agentSieciowy = m_state.AgentSieciowy;
  texts.napisDomyslny = m_state.NapisDomyslny;
  texts.wersja = WersjaPliku(QCoreApplication::applicationFilePath());
  m_player = m_headStart ? new PlaybackController(std::move(m_headStart), texts, this)
                         : new PlaybackController(texts, this);
  m_player->setSekundySluchania(m_startup.czasSluchania);
  m_player->statusLog().follow([this] { return m_state.ZapisStatusow; },
                               [this] { return m_state.PlikStatusow; });
  connect(m_player, &PlaybackController::balloon, m_tray, [this](const QString& text, bool error) {
    m_tray->showBalloon(text, error ? zasobnik::BalloonIcon::Error : zasobnik::BalloonIcon::Information);
  });
  connect(m_player, &PlaybackController::trayHint, m_tray, &Tray::setHint);
  connect(m_player, &PlaybackController::scrollingText, this, &TRegulatorForma::showScrollingText);
  connect(m_player, &PlaybackController::playingStateChanged, this, &TRegulatorForma::showPlayingState);
  m_media->follow(m_player);
  m_listeningTimer.setInterval(kListeningTickMs);
  connect(&m_listeningTimer, &QTimer::timeout, this, &TRegulatorForma::SluchanieTimerTimer);
  m_listeningTimer.start();
  followSpectrum();
}

void TRegulatorForma::PrzelaczOdtwarzanie() {
  m_tray->dropPendingClick();
  if (!m_player)
    createPlayer();
  m_player->PrzelaczOdtwarzanie();
}

void TRegulatorForma::SluchanieTimerTimer() {
  m_player->SluchanieTimerTimer();
}

// The spectrum over the black panel: amber bars 3 pixels wide, white peaks.
void TRegulatorForma::createSpectrum() {
  m_spectrum = new TSpectrum(308, 26);
  m_spectrum->BarColour = QColor(253, 217, 32);
  m_spectrum->PeakColour = Qt::white;
  m_spectrum->Style = 1;
  m_spectrum->BackgroundColour = Qt::black;
  m_spectrum->BarWidth = 3;
  followSpectrum();
}

// The window draws the player's spectrum through Widmo, on its drawing
// thread where it may; cleared in FormDestroy before Widmo goes.
void TRegulatorForma::followSpectrum() {
  if (m_player != nullptr && m_spectrum != nullptr)
    m_view->setSpectrumPainter(
        std::bind_front(&PlaybackController::drawSpectrum, m_player, std::ref(*m_spectrum)));
}

bool TRegulatorForma::InicjujDzwiek() {
  if (!m_player)
    createPlayer();
  return m_player->InicjujDzwiek();
}

// Ends a connection attempt still under way and releases the engine; the
// window is not touched from here on.
void TRegulatorForma::releaseSound() {
  if (m_player)
    m_player->shutdown();
  m_listeningTimer.stop();
}

bool TRegulatorForma::isPlaying() const {
  return m_player && m_player->Odtwarzanie();
}

// Before the player exists (no start-up yet) only the position is stored.
void TRegulatorForma::RegulatorTrackBarChange(int position) {
  if (m_player)
    m_player->RegulatorTrackBarChange(position);
  else
    settings::write(constants().KluczUstawien, settings::PoziomGlosnosci, position);
}
