#include "core/parametry.h"

#include "core/metody.h"
#include "core/scrambled_constants.h"

#include <cstring>

namespace {

struct Field {
  const char* name;
  QString StaleTeksty::*member;
};

constexpr Field kFields[] = {
    {"NazwaProgramu", &StaleTeksty::NazwaProgramu},
    {"KluczUstawien", &StaleTeksty::KluczUstawien},
    {"AdresListyOdtwarzania", &StaleTeksty::AdresListyOdtwarzania},
    {"AdresSerwisu", &StaleTeksty::AdresSerwisu},
    {"NazwaAgenta", &StaleTeksty::NazwaAgenta},
    {"AdresStronyProgramu", &StaleTeksty::AdresStronyProgramu},
    {"AdresStronyRadia", &StaleTeksty::AdresStronyRadia},
    {"AdresCzatu", &StaleTeksty::AdresCzatu},
    {"AdresRss", &StaleTeksty::AdresRss},
    {"AdresRamowki", &StaleTeksty::AdresRamowki},
    {"WersjaRamowki", &StaleTeksty::WersjaRamowki},
    {"PlikInstalatora", &StaleTeksty::PlikInstalatora},
    {"AdresSkype", &StaleTeksty::AdresSkype},
    {"AdresFacebook", &StaleTeksty::AdresFacebook},
    {"NapisSpecjalny", &StaleTeksty::NapisSpecjalny},
};

// Written once by OdszyfrujStaleTeksty on the main thread before any other
// thread starts; read-only afterwards.
StaleTeksty g_stale;

const char* storedForm(const char* name) {
  for (std::size_t i = 0; i < kScrambledConstantCount; ++i) {
    if (std::strcmp(kScrambledConstants[i].name, name) == 0) {
      return kScrambledConstants[i].scrambled;
    }
  }
  return "";
}

}  // namespace

void OdszyfrujStaleTeksty() {
  for (const Field& field : kFields) {
    g_stale.*field.member = Odszyfruj(QString::fromLatin1(storedForm(field.name)));
  }
}

const StaleTeksty& Stale() {
  return g_stale;
}
