// Tries one integer write and one text write through the settings store and
// prints what happened: "<throw|ok> <text read back> <integer read back>".
// Run as an unprivileged user to see a read-only configuration folder.

#include "core/rejestr.h"

#include <cstdio>

int main() {
  const QString klucz = QStringLiteral("Eterofon");
  const char* liczba = "ok";
  try {
    ZapiszLiczbe(klucz, QStringLiteral("PoziomGlosnosci"), 40);
  } catch (const SettingsWriteError&) {
    liczba = "throw";
  }
  ZapiszTekst(klucz, QStringLiteral("Skora"), QStringLiteral("Ciemna"));
  std::printf("%s %s %d\n", liczba,
              qPrintable(CzytajTekst(klucz, QStringLiteral("Skora"), QStringLiteral("brak"))),
              CzytajLiczbe(klucz, QStringLiteral("PoziomGlosnosci"), 50));
  return 0;
}
