// The podcast feed timer.

#include "mainUnit.h"

void TRegulatorForma::RssTimerTimer()
{
  NieZbudowane("RssTimerTimer");
}
