#pragma once
// The program's constant texts. The build stores them scrambled (see
// tools/scrambler and cmake/EterofonConstants.cmake); decodeConstantTexts()
// makes them plain once at start-up, before anything reads them.

#include <QString>

struct ConstantTexts {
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
void decodeConstantTexts();

// The plain constant texts; valid after decodeConstantTexts().
const ConstantTexts& constants();
