#include "core/startup.h"

#include "core/rejestr.h"
#include "core/settings.h"

#include <QRegularExpression>

UstawieniaStartowe CzytajUstawieniaStartowe(const QString& klucz) {
  using namespace settings;
  UstawieniaStartowe u;
  u.pozycjaOknaGlownego = read(klucz, PozycjaOknaGlownego);
  u.zapamietujPozycje = read(klucz, ZapamietujPozycje);
  u.czasSluchania = read(klucz, CzasSluchania);
  u.naWierzchu = read(klucz, NaWierzchu);
  u.zapisujStatusy = read(klucz, ZapisujStatusy);
  u.statusyPlik = read(klucz, StatusyPlik);
  u.ramowkaHarmonogram = read(klucz, RamowkaHarmonogram);
  u.czasWyswietlaniaPodpowiedzi = read(klucz, CzasWyswietlaniaPodpowiedzi);
  u.odtwarzajPrzyUruchamianiu = read(klucz, OdtwarzajPrzyUruchamianiu);
  u.czasDoRozpoczecia = read(klucz, CzasDoRozpoczecia);
  u.aktualizacjaRss = read(klucz, AktualizacjaRss);
  u.czasAktualizacjiRss = read(klucz, CzasAktualizacjiRss);
  u.powiadomieniaNaZywo = read(klucz, PowiadomieniaNaZywo);
  u.czasPowiadomienNaZywo = read(klucz, CzasPowiadomienNaZywo);
  u.skora = read(klucz, Skora);
  u.skoraOdcien = read(klucz, SkoraOdcien);
  u.skoraNasycenie = read(klucz, SkoraNasycenie);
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
  const QString nazwa = QLatin1String(settings::IloscUruchomien.name);
  // A 32-bit counter wraps around, as the stored number does.
  const int licznik =
      static_cast<int>(static_cast<unsigned>(settings::read(klucz, settings::IloscUruchomien)) + 1u);
  ZapiszLiczbe(klucz, nazwa, licznik);
  return licznik;
}
