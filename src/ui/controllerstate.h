#pragma once
// The controller's run-long state: what it decides at start-up and keeps
// until the end. Written only by TRegulatorForma, on the main thread; others
// read it through TRegulatorForma::stan().

#include <qwindowdefs.h>
#include <QString>

struct ControllerState {
  bool OknoUkryte = true;              // the window is hidden to the tray
  bool Zamykanie = false;              // a real exit was requested
  bool ZawszeNaWierzchu = false;       // the windows stay on top
  bool OknoInformacjiOtwarte = false;  // the about window is open
  QString NapisDomyslny;               // the scrolling text at rest
  QString AgentSieciowy;               // agent text for the audio engine
  bool ZapisStatusow = false;          // append statuses to PlikStatusow
  QString PlikStatusow;                // the status log's path
  QString Harmonogram;                 // programmes marked for the scheduled start
  bool PrzypomnieniaNaZywo = false;    // remind of live programmes
  int CzasPrzypomnienia = 0;           // seconds before a live programme
  WId UchwytOknaGlownego = 0;          // the native window
};
