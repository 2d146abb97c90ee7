#pragma once
// The program's constant texts. The build stores them scrambled (see
// tools/scrambler and cmake/EterofonConstants.cmake); OdszyfrujStaleTeksty()
// makes them plain once at start-up, before anything reads them.

#include <QString>

struct StaleTeksty {
  QString NazwaProgramu;
  QString KluczUstawien;
  QString AdresListyOdtwarzania;
  QString AdresSerwisu;
  QString NazwaAgenta;
  QString AdresStronyProgramu;
  QString AdresStronyRadia;
  QString AdresCzatu;
  QString AdresRss;
  QString AdresRamowki;
  QString WersjaRamowki;
  QString PlikInstalatora;
  QString AdresSkype;
  QString AdresFacebook;
  QString NapisSpecjalny;
};

// Descrambles every constant text. Called once, on the main thread, first
// thing at start-up.
void OdszyfrujStaleTeksty();

// The plain constant texts; valid after OdszyfrujStaleTeksty().
const StaleTeksty& Stale();
