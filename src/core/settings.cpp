/*
 * Joins a setting's declaration to the store routines, supplying its name and default. The integer
 * writer turns the store's exception into a logged false, while a failed text write goes
 * unreported.
 */
#include "core/settings.h"

#include "core/rejestr.h"

#include <cstdio>

namespace settings {

int read(const QString& key, const IntSetting& setting) {
  return CzytajLiczbe(key, QLatin1String(setting.name), setting.defaultValue);
}

QString read(const QString& key, const TextSetting& setting) {
  // Defaults are decoded as UTF-8 but names as Latin-1, so a UTF-8 name outside ASCII would be
  // garbled.
  return read(key, setting, QString::fromUtf8(setting.defaultValue));
}

QString read(const QString& key, const TextSetting& setting, const QString& fallback) {
  return CzytajTekst(key, QLatin1String(setting.name), fallback);
}

bool write(const QString& key, const IntSetting& setting, int value) {
  try {
    ZapiszLiczbe(key, QLatin1String(setting.name), value);
    return true;
  } catch (const SettingsWriteError& e) {
    std::fprintf(stderr, "eterofon: %s not saved: %s\n", setting.name, e.what());
    return false;
  }
}

void write(const QString& key, const TextSetting& setting, const QString& value) {
  ZapiszTekst(key, QLatin1String(setting.name), value);
}

}  // namespace settings
