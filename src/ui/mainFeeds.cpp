// The podcast feed timer.

#include "ui/mainUnit.h"

void TRegulatorForma::RssTimerTimer() {
  notBuiltYet("RssTimerTimer");
}
