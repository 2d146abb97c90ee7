#pragma once
// Every stored setting, declared once: its name in the store, its kind and
// its default. Start-up, the player and the settings window read and write
// them only through these entries, so a name or a default is never spelled
// twice. Plain data and plain functions of the settings store; no widgets.

#include <QString>

namespace settings {

struct IntSetting {
  const char* name;
  int defaultValue;
};

struct TextSetting {
  const char* name;
  const char* defaultValue;
};

// The window.
inline constexpr TextSetting PozycjaOknaGlownego{"PozycjaOknaGlownego", ""};  // "left|top"
inline constexpr IntSetting ZapamietujPozycje{"ZapamietujPozycje", 0};
inline constexpr IntSetting NaWierzchu{"NaWierzchu", 0};
inline constexpr TextSetting Skora{"Skora", ""};
inline constexpr IntSetting SkoraOdcien{"SkoraOdcien", 0};
inline constexpr IntSetting SkoraNasycenie{"SkoraNasycenie", 0};
inline constexpr IntSetting CzasWyswietlaniaPodpowiedzi{"CzasWyswietlaniaPodpowiedzi", 3000};  // ms
inline constexpr IntSetting PokazujDymki{"PokazujDymki", 1};

// Playback.
inline constexpr IntSetting PoziomGlosnosci{"PoziomGlosnosci", 50};  // per cent
inline constexpr IntSetting BuforOdczytu{"BuforOdczytu", 5000};      // ms
// Its default is the constant AdresListyOdtwarzania, known only at run time.
inline constexpr TextSetting UrlStrumien{"UrlStrumien", ""};
inline constexpr IntSetting OdtwarzajPrzyUruchamianiu{"OdtwarzajPrzyUruchamianiu", 0};
inline constexpr IntSetting CzasDoRozpoczecia{"CzasDoRozpoczecia", 2000};  // ms
inline constexpr IntSetting ZapisujStatusy{"ZapisujStatusy", 0};
inline constexpr TextSetting StatusyPlik{"StatusyPlik", ""};

// The station's web page opened from the about window; its default is the
// constant AdresStronyRadia, known only at run time.
inline constexpr TextSetting UrlStrona{"UrlStrona", ""};

// Counters.
inline constexpr IntSetting CzasSluchania{"CzasSluchania", 0};  // seconds
inline constexpr IntSetting IloscUruchomien{"IloscUruchomien", 0};

// The schedule and the feeds.
inline constexpr TextSetting RamowkaHarmonogram{"RamowkaHarmonogram", ""};
inline constexpr IntSetting AktualizacjaRss{"AktualizacjaRSS", 1};
inline constexpr IntSetting CzasAktualizacjiRss{"CzasAktualizacjiRSS", 300000};  // ms
// Its default is the constant AdresRss, known only at run time.
inline constexpr TextSetting UrlRss{"UrlRss", ""};
inline constexpr IntSetting RssGuid{"RssGuid", 0};
inline constexpr IntSetting DzwiekRss{"DzwiekRss", 1};
// Its default is SciezkaDzwieku(1), known only at run time.
inline constexpr TextSetting DzwiekRssPlik{"DzwiekRssPlik", ""};
inline constexpr IntSetting SprawdzajAktualizacje{"SprawdzajAktualizacje", 1};
inline constexpr IntSetting PowiadomieniaNaZywo{"PowiadomieniaNaZywo", 1};
inline constexpr IntSetting CzasPowiadomienNaZywo{"CzasPowiadomienNaZywo", 120000};  // ms
inline constexpr IntSetting DzwiekNaZywo{"DzwiekNaZywo", 1};
inline constexpr TextSetting DzwiekNaZywoPlik{"DzwiekNaZywoPlik", ""};  // default: SciezkaDzwieku(2)

// The settings window.
inline constexpr IntSetting UstawieniaZakladka{"UstawieniaZakladka", 0};  // absolute index of the tree node

// The stored value under `key`, or the entry's default.
int read(const QString& key, const IntSetting& setting);
QString read(const QString& key, const TextSetting& setting);
// The stored text, or `fallback` for an entry whose default is known only at
// run time.
QString read(const QString& key, const TextSetting& setting, const QString& fallback);

// Stores the value. A refused write is logged and reported as false; the
// caller's operation goes on, as only the value's memory for the next run is
// lost.
bool write(const QString& key, const IntSetting& setting, int value);
void write(const QString& key, const TextSetting& setting, const QString& value);

}  // namespace settings
