// The player: made and wired on first use, the playback toggle, the
// listening time, the volume slider and the spectrum renderer.

#include "ui/mainUnit.h"

#include "core/metody.h"
#include "core/parametry.h"
#include "core/settings.h"
#include "playback/playbackcontroller.h"
#include "playback/spectrum.h"
#include "ui/tray.h"

#include <QCoreApplication>

namespace {

constexpr int kOkresSluchania = 1000;  // ms, one tick adds one second of listening

}  // namespace

// The player shows what it does through the window's own texts: balloons,
// the tray hint, the scrolling text and the playing state.
void TRegulatorForma::createPlayer() {
  PlaybackTexts teksty;
  teksty.nazwaProgramu = Stale().NazwaProgramu;
  teksty.kluczUstawien = Stale().KluczUstawien;
  teksty.adresListyOdtwarzania = Stale().AdresListyOdtwarzania;
  teksty.adresSerwisu = Stale().AdresSerwisu;
  teksty.nazwaAgenta = Stale().NazwaAgenta;
  teksty.agentSieciowy = m_stan.AgentSieciowy;
  teksty.napisDomyslny = m_stan.NapisDomyslny;
  teksty.wersja = WersjaPliku(QCoreApplication::applicationFilePath());
  m_odtwarzacz = new PlaybackController(teksty, this);
  m_odtwarzacz->setSekundySluchania(m_ustawienia.czasSluchania);
  m_odtwarzacz->statusLog().follow([this] { return m_stan.ZapisStatusow; },
                                   [this] { return m_stan.PlikStatusow; });
  connect(m_odtwarzacz, &PlaybackController::balloon, m_tray, [this](const QString& tekst, bool blad) {
    m_tray->showBalloon(tekst, blad ? zasobnik::BalloonIcon::Error : zasobnik::BalloonIcon::Information);
  });
  connect(m_odtwarzacz, &PlaybackController::trayHint, m_tray, &Tray::setHint);
  connect(m_odtwarzacz, &PlaybackController::scrollingText, this, &TRegulatorForma::showScrollingText);
  connect(m_odtwarzacz, &PlaybackController::playingStateChanged, this, &TRegulatorForma::showPlayingState);
  m_sluchanieTimer.setInterval(kOkresSluchania);
  connect(&m_sluchanieTimer, &QTimer::timeout, this, &TRegulatorForma::SluchanieTimerTimer);
  m_sluchanieTimer.start();
}

void TRegulatorForma::PrzelaczOdtwarzanie() {
  m_tray->dropPendingClick();
  if (!m_odtwarzacz)
    createPlayer();
  m_odtwarzacz->PrzelaczOdtwarzanie();
}

void TRegulatorForma::SluchanieTimerTimer() {
  m_odtwarzacz->SluchanieTimerTimer();
}

// The spectrum over the black panel: amber bars 3 pixels wide, white peaks.
void TRegulatorForma::createSpectrum() {
  m_widmo = new TSpectrum(308, 26);
  m_widmo->BarColour = QColor(253, 217, 32);
  m_widmo->PeakColour = Qt::white;
  m_widmo->Style = 1;
  m_widmo->BackgroundColour = Qt::black;
  m_widmo->BarWidth = 3;
}

bool TRegulatorForma::InicjujDzwiek() {
  if (!m_odtwarzacz)
    createPlayer();
  return m_odtwarzacz->InicjujDzwiek();
}

// Ends a connection attempt still under way and releases the engine; the
// window is not touched from here on.
void TRegulatorForma::releaseSound() {
  if (m_odtwarzacz)
    m_odtwarzacz->Zakoncz();
  m_sluchanieTimer.stop();
}

bool TRegulatorForma::isPlaying() const {
  return m_odtwarzacz && m_odtwarzacz->Odtwarzanie();
}

// Before the player exists (no start-up yet) only the position is stored.
void TRegulatorForma::RegulatorTrackBarChange(int pozycja) {
  if (m_odtwarzacz)
    m_odtwarzacz->RegulatorTrackBarChange(pozycja);
  else
    settings::write(Stale().KluczUstawien, settings::PoziomGlosnosci, pozycja);
}
