// The window's controls, the tray icon and its balloons, showing and hiding,
// the skin and the about window.

#include "mainUnit.h"

#include <cstdio>

void TRegulatorForma::UtworzKontrolki()
{
  NieZbudowane("controls of the main window");
}

void TRegulatorForma::InstalujHakEscape()
{
  NieZbudowane("Escape key hook");
}

void TRegulatorForma::ZastosujNaWierzchu()
{
  setWindowFlag(Qt::WindowStaysOnTopHint, ZawszeNaWierzchu);
}

void TRegulatorForma::PokazNapisPrzewijany(const QString&)
{
  NieZbudowane("ScrollingText");
}

void TRegulatorForma::PokazDymek(const QString& tekst, IkonaDymka ikona)
{
  // Until the tray icon exists, balloons go to standard error.
  std::fprintf(stderr, "eterofon: balloon (%s): %s\n",
               ikona == IkonaDymka::Blad ? "error" : "information", qPrintable(tekst));
}

void TRegulatorForma::SchowajOkno()
{
  hide();
  OknoUkryte = true;
}

void TRegulatorForma::OtworzOknoInformacji()
{
  NieZbudowane("about window");
}

void TRegulatorForma::ZastosujSkore()
{
  NieZbudowane("skin");
}
