// The podcast feed timer.

#include "ui/mainUnit.h"

void TRegulatorForma::RssTimerTimer() {
  NieZbudowane("RssTimerTimer");
}
