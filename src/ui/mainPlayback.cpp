// Playback wiring: the player and its audio engine, the playback toggle, the
// listening time, the volume slider and the spectrum.

#include "ui/mainUnit.h"

#include "core/metody.h"
#include "core/parametry.h"
#include "core/rejestr.h"
#include "platform/audio/engine.h"
#include "playback/playbackcontroller.h"
#include "playback/spectrum.h"

#include <QCoreApplication>

namespace {

constexpr int kOkresSluchania = 1000;  // ms, one tick adds one second of listening

}  // namespace

// The player shows what it does through the window's own texts: balloons,
// the tray hint, the scrolling text and the playing state.
void TRegulatorForma::UtworzOdtwarzacz() {
  PlaybackTexts teksty;
  teksty.nazwaProgramu = Stale().NazwaProgramu;
  teksty.kluczUstawien = Stale().KluczUstawien;
  teksty.adresListyOdtwarzania = Stale().AdresListyOdtwarzania;
  teksty.adresSerwisu = Stale().AdresSerwisu;
  teksty.nazwaAgenta = Stale().NazwaAgenta;
  teksty.agentSieciowy = AgentSieciowy;
  teksty.napisDomyslny = NapisDomyslny;
  teksty.wersja = WersjaPliku(QCoreApplication::applicationFilePath());
  m_silnik = std::make_shared<audio::Engine>();
  m_odtwarzacz = new PlaybackController(m_silnik, teksty, this);
  m_odtwarzacz->setSekundySluchania(SekundySluchania);
  m_odtwarzacz->statusLog().follow([this] { return ZapisStatusow; }, [this] { return PlikStatusow; });
  connect(m_odtwarzacz, &PlaybackController::balloon, this, [this](const QString& tekst, bool blad) {
    PokazDymek(tekst, blad ? IkonaDymka::Blad : IkonaDymka::Informacja);
  });
  connect(m_odtwarzacz, &PlaybackController::trayHint, this, &TRegulatorForma::UstawPodpowiedzIkony);
  connect(m_odtwarzacz, &PlaybackController::scrollingText, this, &TRegulatorForma::PokazNapisPrzewijany);
  connect(m_odtwarzacz, &PlaybackController::playingStateChanged, this, &TRegulatorForma::PokazStanOkna);
  SluchanieTimer.setInterval(kOkresSluchania);
  connect(&SluchanieTimer, &QTimer::timeout, this, &TRegulatorForma::SluchanieTimerTimer);
  SluchanieTimer.start();
}

void TRegulatorForma::PrzelaczOdtwarzanie() {
  KlikniecieIkony = false;
  if (!m_odtwarzacz)
    UtworzOdtwarzacz();
  m_odtwarzacz->PrzelaczOdtwarzanie();
}

void TRegulatorForma::SluchanieTimerTimer() {
  m_odtwarzacz->SluchanieTimerTimer();
  SekundySluchania = m_odtwarzacz->SekundySluchania();
}

// The spectrum over the black panel: amber bars 3 pixels wide, white peaks.
void TRegulatorForma::UtworzWidmo() {
  Widmo = new TSpectrum(308, 26);
  Widmo->BarColour = QColor(253, 217, 32);
  Widmo->PeakColour = Qt::white;
  Widmo->Style = 1;
  Widmo->BackgroundColour = Qt::black;
  Widmo->BarWidth = 3;
}

bool TRegulatorForma::InicjujDzwiek() {
  if (!m_odtwarzacz)
    UtworzOdtwarzacz();
  return m_odtwarzacz->InicjujDzwiek();
}

// Ends a connection attempt still under way and releases the engine; the
// window is not touched from here on.
void TRegulatorForma::ZwolnijDzwiek() {
  if (m_odtwarzacz)
    m_odtwarzacz->Zakoncz();
  SluchanieTimer.stop();
}

void TRegulatorForma::ZwolnijWidmo() {
  delete Widmo;
  Widmo = nullptr;
}

bool TRegulatorForma::OdtwarzanieWlaczone() const {
  return m_odtwarzacz && m_odtwarzacz->Odtwarzanie();
}

std::optional<float> TRegulatorForma::GlosnoscStrumienia() const {
  if (!m_odtwarzacz)
    return std::nullopt;
  return m_silnik->volume(m_odtwarzacz->KanalStrumienia());
}

bool TRegulatorForma::WidmoStrumienia(std::array<float, 512>& fft) const {
  return m_odtwarzacz && m_silnik->fft(m_odtwarzacz->KanalStrumienia(), fft);
}

QString TRegulatorForma::BiezacyStatusTekst() const {
  return m_odtwarzacz ? m_odtwarzacz->BiezacyStatus() : QString();
}

// Before the player exists (no start-up yet) only the position is stored.
void TRegulatorForma::RegulatorTrackBarChange(int pozycja) {
  if (m_odtwarzacz) {
    m_odtwarzacz->RegulatorTrackBarChange(pozycja);
    return;
  }
  try {
    ZapiszLiczbe(Stale().KluczUstawien, QStringLiteral("PoziomGlosnosci"), pozycja);
  } catch (const SettingsWriteError&) {}
}
