// Playback wiring: the audio engine, the playback toggle, the spectrum.

#include "mainUnit.h"

#include "parametry.h"
#include "playback/spectrum.h"
#include "rejestr.h"

void TRegulatorForma::PrzelaczOdtwarzanie()
{
  NieZbudowane("PrzelaczOdtwarzanie");
}

// The spectrum over the black panel: amber bars 3 pixels wide, white peaks.
void TRegulatorForma::UtworzWidmo()
{
  Widmo = new TSpectrum(308, 26);
  Widmo->BarColour = QColor(253, 217, 32);
  Widmo->PeakColour = Qt::white;
  Widmo->Style = 1;
  Widmo->BackgroundColour = Qt::black;
  Widmo->BarWidth = 3;
}

bool TRegulatorForma::InicjujDzwiek()
{
  NieZbudowane("InicjujDzwiek");
  return false;
}

void TRegulatorForma::ZwolnijDzwiek()
{
  NieZbudowane("release of the audio engine");
}

void TRegulatorForma::ZwolnijWidmo()
{
  delete Widmo;
  Widmo = nullptr;
}

// What the window reads from the player; stand-ins until the player is wired.
bool TRegulatorForma::OdtwarzanieWlaczone() const
{
  return false;
}

std::optional<float> TRegulatorForma::GlosnoscStrumienia() const
{
  return std::nullopt;
}

bool TRegulatorForma::WidmoStrumienia(std::array<float, 512>&) const
{
  return false;
}

QString TRegulatorForma::BiezacyStatusTekst() const
{
  return {};
}

// Without a live stream only the position is stored.
void TRegulatorForma::RegulatorTrackBarChange(int pozycja)
{
  try {
    ZapiszLiczbe(Stale().KluczUstawien, QStringLiteral("PoziomGlosnosci"), pozycja);
  } catch (const SettingsWriteError&) {
  }
}
