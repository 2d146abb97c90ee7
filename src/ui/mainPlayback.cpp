// Playback wiring: the audio engine, the playback toggle, the spectrum.

#include "mainUnit.h"

void TRegulatorForma::PrzelaczOdtwarzanie()
{
  NieZbudowane("PrzelaczOdtwarzanie");
}

void TRegulatorForma::UtworzWidmo()
{
  NieZbudowane("Widmo");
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
}
