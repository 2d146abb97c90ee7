#pragma once
// The start-up decisions of the controller that need no window: which
// settings it reads and with which defaults, where the window goes, the idle
// and agent texts, the command-line switch. Everything here is a plain
// function of its arguments or of the settings store.

#include <QDate>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// Every setting that start-up reads; names and defaults are in
// core/settings.h.
struct StartupSettings {
  QString pozycjaOknaGlownego;
  int zapamietujPozycje = 0;
  int czasSluchania = 0;  // seconds
  int naWierzchu = 0;
  int zapisujStatusy = 0;
  QString statusyPlik;
  QString ramowkaHarmonogram;
  int czasWyswietlaniaPodpowiedzi = 0;  // ms
  int odtwarzajPrzyUruchamianiu = 0;
  int czasDoRozpoczecia = 0;    // ms
  int aktualizacjaRss = 0;      // AktualizacjaRSS
  int czasAktualizacjiRss = 0;  // CzasAktualizacjiRSS, ms
  int powiadomieniaNaZywo = 0;
  int czasPowiadomienNaZywo = 0;  // ms
  QString skora;
  int skoraOdcien = 0;
  int skoraNasycenie = 0;
};

// Reads every start-up setting from the store under `key`.
StartupSettings readStartupSettings(const QString& key);

// The window's top-left corner: the saved "left|top" when zapamietujPozycje
// is 1 and the text holds two decimal integers around one "|"; otherwise 30
// pixels in from the lower right corner of the work area.
QPoint windowPosition(const QRect& workArea, const QSize& windowSize, int zapamietujPozycje,
                      const QString& position);

// "left|top", as PozycjaOknaGlownego stores it.
QString positionText(const QPoint& point);

// The scrolling text at rest: the special text on 25 October, otherwise the
// program's name, its version and " — pierwszy odtwarzacz radia Zefirada".
QString composeIdleText(const QDate& today, const QString& nazwaProgramu, const QString& version,
                        const QString& napisSpecjalny);

// The agent text handed to the audio engine: "name version (+home page)".
QString composeUserAgent(const QString& nazwaProgramu, const QString& version,
                         const QString& adresStronyProgramu);

// The first command-line argument lower-cased ("" when there is none).
// `arguments` holds the program's name first, as QCoreApplication gives it.
QString commandLineSwitch(const QStringList& arguments);

// "/s" with OdtwarzajPrzyUruchamianiu = 1: playback starts by itself after
// the start delay.
bool autostartPlays(const QString& cmdSwitch, int odtwarzajPrzyUruchamianiu);

// Milliseconds to whole seconds, the remainder dropped.
int secondsFromMilliseconds(int milliseconds);

// Raises IloscUruchomien by one and returns the new count. A store that
// refuses the write costs the count of this start (logged), nothing more.
int countLaunch(const QString& key);
