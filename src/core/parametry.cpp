/*
 * Fills the program's single set of constant texts from their scrambled forms and hands it out by
 * const reference. decodeConstantTexts goes through the name-to-member table, looks up each stored
 * form by name and descrambles it into its member. Until it has run, constants() returns empty
 * texts.
 */
#include "core/parametry.h"

#include "core/metody.h"
#include "core/scrambled_constants.h"

#include <cstring>

namespace {

// Ties a stored name to the member it fills, so one loop serves them all; a text without a row in
// kFields is never filled.
struct Field {
  const char* name;
  QString ConstantTexts::*member;
};

constexpr Field kFields[] = {
    {"NazwaProgramu", &ConstantTexts::NazwaProgramu},
    {"KluczUstawien", &ConstantTexts::KluczUstawien},
    {"AdresListyOdtwarzania", &ConstantTexts::AdresListyOdtwarzania},
    {"AdresSerwisu", &ConstantTexts::AdresSerwisu},
    {"NazwaAgenta", &ConstantTexts::NazwaAgenta},
    {"AdresStronyProgramu", &ConstantTexts::AdresStronyProgramu},
    {"AdresStronyRadia", &ConstantTexts::AdresStronyRadia},
    {"AdresCzatu", &ConstantTexts::AdresCzatu},
    {"AdresRss", &ConstantTexts::AdresRss},
    {"AdresRamowki", &ConstantTexts::AdresRamowki},
    {"WersjaRamowki", &ConstantTexts::WersjaRamowki},
    {"PlikInstalatora", &ConstantTexts::PlikInstalatora},
    {"AdresSkype", &ConstantTexts::AdresSkype},
    {"AdresFacebook", &ConstantTexts::AdresFacebook},
    {"NapisSpecjalny", &ConstantTexts::NapisSpecjalny},
};

// Written once by decodeConstantTexts on the main thread before any other
// thread starts; read-only afterwards.
ConstantTexts g_constants;

// The names must match exactly, case included. The first match wins, and an unknown name yields an
// empty text without any report.
const char* storedForm(const char* name) {
  for (std::size_t i = 0; i < kScrambledConstantCount; ++i) {
    if (std::strcmp(kScrambledConstants[i].name, name) == 0) {
      return kScrambledConstants[i].scrambled;
    }
  }
  return "";
}

}  // namespace

void decodeConstantTexts() {
  for (const Field& field : kFields) {
    g_constants.*field.member = Odszyfruj(QString::fromLatin1(storedForm(field.name)));
  }
}

const ConstantTexts& constants() {
  return g_constants;
}
