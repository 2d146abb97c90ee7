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
struct UstawieniaStartowe {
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

// Reads every start-up setting from the store under `klucz`.
UstawieniaStartowe CzytajUstawieniaStartowe(const QString& klucz);

// The window's top-left corner: the saved "left|top" when zapamietujPozycje
// is 1 and the text holds two decimal integers around one "|"; otherwise 30
// pixels in from the lower right corner of the work area.
QPoint PolozenieOkna(const QRect& obszarRoboczy, const QSize& rozmiarOkna, int zapamietujPozycje,
                     const QString& pozycja);

// "left|top", as PozycjaOknaGlownego stores it.
QString TekstPozycji(const QPoint& polozenie);

// The scrolling text at rest: the special text on 25 October, otherwise the
// program's name, its version and " — pierwszy odtwarzacz radia Zefirada".
QString ZlozNapisDomyslny(const QDate& dzisiaj, const QString& nazwaProgramu, const QString& wersja,
                          const QString& napisSpecjalny);

// The agent text handed to the audio engine: "name version (+home page)".
QString ZlozAgentSieciowy(const QString& nazwaProgramu, const QString& wersja,
                          const QString& adresStronyProgramu);

// The first command-line argument lower-cased ("" when there is none).
// `argumenty` holds the program's name first, as QCoreApplication gives it.
QString PrzelacznikWiersza(const QStringList& argumenty);

// Milliseconds to whole seconds, the remainder dropped.
int SekundyZMilisekund(int milisekundy);

// Raises IloscUruchomien by one and returns the new count. Throws
// SettingsWriteError when the store refuses the write.
int PodniesLicznikUruchomien(const QString& klucz);
