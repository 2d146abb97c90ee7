#include "core/settings.h"

#include "core/rejestr.h"

#include <cstdio>

namespace settings {

int read(const QString& klucz, const IntSetting& setting) {
  return CzytajLiczbe(klucz, QLatin1String(setting.name), setting.defaultValue);
}

QString read(const QString& klucz, const TextSetting& setting) {
  return read(klucz, setting, QString::fromUtf8(setting.defaultValue));
}

QString read(const QString& klucz, const TextSetting& setting, const QString& fallback) {
  return CzytajTekst(klucz, QLatin1String(setting.name), fallback);
}

bool write(const QString& klucz, const IntSetting& setting, int value) {
  try {
    ZapiszLiczbe(klucz, QLatin1String(setting.name), value);
    return true;
  } catch (const SettingsWriteError& e) {
    std::fprintf(stderr, "eterofon: %s not saved: %s\n", setting.name, e.what());
    return false;
  }
}

void write(const QString& klucz, const TextSetting& setting, const QString& value) {
  ZapiszTekst(klucz, QLatin1String(setting.name), value);
}

}  // namespace settings
