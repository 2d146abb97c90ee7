#include "core/startup.h"

#include "core/rejestr.h"

#include <QRegularExpression>

UstawieniaStartowe CzytajUstawieniaStartowe(const QString& klucz) {
  const UstawieniaStartowe d;
  UstawieniaStartowe u;
  auto liczba = [&](const char* nazwa, int domyslna) {
    return CzytajLiczbe(klucz, QLatin1String(nazwa), domyslna);
  };
  auto tekst = [&](const char* nazwa, const QString& domyslny) {
    return CzytajTekst(klucz, QLatin1String(nazwa), domyslny);
  };
  u.pozycjaOknaGlownego = tekst("PozycjaOknaGlownego", d.pozycjaOknaGlownego);
  u.zapamietujPozycje = liczba("ZapamietujPozycje", d.zapamietujPozycje);
  u.czasSluchania = liczba("CzasSluchania", d.czasSluchania);
  u.naWierzchu = liczba("NaWierzchu", d.naWierzchu);
  u.zapisujStatusy = liczba("ZapisujStatusy", d.zapisujStatusy);
  u.statusyPlik = tekst("StatusyPlik", d.statusyPlik);
  u.ramowkaHarmonogram = tekst("RamowkaHarmonogram", d.ramowkaHarmonogram);
  u.czasWyswietlaniaPodpowiedzi = liczba("CzasWyswietlaniaPodpowiedzi", d.czasWyswietlaniaPodpowiedzi);
  u.odtwarzajPrzyUruchamianiu = liczba("OdtwarzajPrzyUruchamianiu", d.odtwarzajPrzyUruchamianiu);
  u.czasDoRozpoczecia = liczba("CzasDoRozpoczecia", d.czasDoRozpoczecia);
  u.aktualizacjaRss = liczba("AktualizacjaRSS", d.aktualizacjaRss);
  u.czasAktualizacjiRss = liczba("CzasAktualizacjiRSS", d.czasAktualizacjiRss);
  u.powiadomieniaNaZywo = liczba("PowiadomieniaNaZywo", d.powiadomieniaNaZywo);
  u.czasPowiadomienNaZywo = liczba("CzasPowiadomienNaZywo", d.czasPowiadomienNaZywo);
  u.skora = tekst("Skora", d.skora);
  u.skoraOdcien = liczba("SkoraOdcien", d.skoraOdcien);
  u.skoraNasycenie = liczba("SkoraNasycenie", d.skoraNasycenie);
  return u;
}

QPoint PolozenieOkna(const QRect& obszarRoboczy, const QSize& rozmiarOkna, int zapamietujPozycje,
                     const QString& pozycja) {
  static const QRegularExpression dwieLiczby(QStringLiteral("^(-?[0-9]{1,10})\\|(-?[0-9]{1,10})$"));
  if (zapamietujPozycje == 1) {
    const QRegularExpressionMatch m = dwieLiczby.match(pozycja);
    bool okX = false;
    bool okY = false;
    const int x = m.hasMatch() ? m.captured(1).toInt(&okX) : 0;
    const int y = m.hasMatch() ? m.captured(2).toInt(&okY) : 0;
    if (okX && okY)
      return {x, y};
  }
  // The right and bottom edges of the work area lie just outside it.
  return {obszarRoboczy.x() + obszarRoboczy.width() - rozmiarOkna.width() - 30,
          obszarRoboczy.y() + obszarRoboczy.height() - rozmiarOkna.height() - 30};
}

QString TekstPozycji(const QPoint& polozenie) {
  return QStringLiteral("%1|%2").arg(polozenie.x()).arg(polozenie.y());
}

QString ZlozNapisDomyslny(const QDate& dzisiaj, const QString& nazwaProgramu, const QString& wersja,
                          const QString& napisSpecjalny) {
  if (dzisiaj.day() == 25 && dzisiaj.month() == 10)
    return napisSpecjalny;
  return nazwaProgramu + QLatin1Char(' ') + wersja + QStringLiteral(" — pierwszy odtwarzacz radia Zefirada");
}

QString ZlozAgentSieciowy(const QString& nazwaProgramu, const QString& wersja,
                          const QString& adresStronyProgramu) {
  return nazwaProgramu + QLatin1Char(' ') + wersja + QStringLiteral(" (+") + adresStronyProgramu +
         QLatin1Char(')');
}

QString PrzelacznikWiersza(const QStringList& argumenty) {
  return argumenty.size() > 1 ? argumenty.at(1).toLower() : QString();
}

int SekundyZMilisekund(int milisekundy) {
  return milisekundy / 1000;
}

int PodniesLicznikUruchomien(const QString& klucz) {
  const QString nazwa = QStringLiteral("IloscUruchomien");
  // A 32-bit counter wraps around, as the stored number does.
  const int licznik = static_cast<int>(static_cast<unsigned>(CzytajLiczbe(klucz, nazwa, 0)) + 1u);
  ZapiszLiczbe(klucz, nazwa, licznik);
  return licznik;
}
