/*
 * Turns stored settings and plain arguments into start-up decisions: window position, texts,
 * autostart and launch count. The functions keep no state between calls; what lasts goes through
 * the settings store, which readStartupSettings reads and countLaunch also writes.
 */
#include "core/startup.h"

#include "core/settings.h"

#include <QRegularExpression>

StartupSettings readStartupSettings(const QString& key) {
  using namespace settings;
  // The type of each entry picks the integer or the text overload of read, so a field must match
  // its entry's kind.
  StartupSettings u;
  u.pozycjaOknaGlownego = read(key, PozycjaOknaGlownego);
  u.zapamietujPozycje = read(key, ZapamietujPozycje);
  u.czasSluchania = read(key, CzasSluchania);
  u.naWierzchu = read(key, NaWierzchu);
  u.zapisujStatusy = read(key, ZapisujStatusy);
  u.statusyPlik = read(key, StatusyPlik);
  u.ramowkaHarmonogram = read(key, RamowkaHarmonogram);
  u.czasWyswietlaniaPodpowiedzi = read(key, CzasWyswietlaniaPodpowiedzi);
  u.odtwarzajPrzyUruchamianiu = read(key, OdtwarzajPrzyUruchamianiu);
  u.czasDoRozpoczecia = read(key, CzasDoRozpoczecia);
  u.aktualizacjaRss = read(key, AktualizacjaRss);
  u.czasAktualizacjiRss = read(key, CzasAktualizacjiRss);
  u.powiadomieniaNaZywo = read(key, PowiadomieniaNaZywo);
  u.czasPowiadomienNaZywo = read(key, CzasPowiadomienNaZywo);
  u.skora = read(key, Skora);
  u.skoraOdcien = read(key, SkoraOdcien);
  u.skoraNasycenie = read(key, SkoraNasycenie);
  return u;
}

// In a 1920×1040 work area at (0, 0), a 300×100 window without a usable saved position goes to
// (1590, 910).
QPoint windowPosition(const QRect& workArea, const QSize& windowSize, int zapamietujPozycje,
                      const QString& position) {
  // Minus signs are allowed, so "-1200|40" gives (-1200, 40). Ten digits can still exceed an int:
  // "9999999999" matches, but toInt refuses it and the default corner is used.
  static const QRegularExpression twoNumbers(QStringLiteral("^(-?[0-9]{1,10})\\|(-?[0-9]{1,10})$"));
  if (zapamietujPozycje == 1) {
    const QRegularExpressionMatch m = twoNumbers.match(position);
    bool okX = false;
    bool okY = false;
    const int x = m.hasMatch() ? m.captured(1).toInt(&okX) : 0;
    const int y = m.hasMatch() ? m.captured(2).toInt(&okY) : 0;
    if (okX && okY)
      return {x, y};
  }
  // The right and bottom edges of the work area lie just outside it.
  return {workArea.x() + workArea.width() - windowSize.width() - 30,
          workArea.y() + workArea.height() - windowSize.height() - 30};
}

QString positionText(const QPoint& point) {
  // Must keep the form that windowPosition's pattern accepts, or the saved position is ignored at
  // the next start.
  return QStringLiteral("%1|%2").arg(point.x()).arg(point.y());
}

QString composeIdleText(const QDate& today, const QString& nazwaProgramu, const QString& version,
                        const QString& napisSpecjalny) {
  if (today.day() == 25 && today.month() == 10)
    return napisSpecjalny;
  return nazwaProgramu + QLatin1Char(' ') + version + QStringLiteral(" — pierwszy odtwarzacz radia Zefirada");
}

QString composeUserAgent(const QString& nazwaProgramu, const QString& version,
                         const QString& adresStronyProgramu) {
  return nazwaProgramu + QLatin1Char(' ') + version + QStringLiteral(" (+") + adresStronyProgramu +
         QLatin1Char(')');
}

QString commandLineSwitch(const QStringList& arguments) {
  // Entry 0 is the program itself. Lower-casing lets "/S" pass the case-sensitive comparison in
  // autostartPlays.
  return arguments.size() > 1 ? arguments.at(1).toLower() : QString();
}

bool autostartPlays(const QString& cmdSwitch, int odtwarzajPrzyUruchamianiu) {
  return cmdSwitch == QLatin1String("/s") && odtwarzajPrzyUruchamianiu == 1;
}

int secondsFromMilliseconds(int milliseconds) {
  return milliseconds / 1000;
}

// The addition is done on unsigned values because signed overflow is undefined; 2147483647 is
// followed by -2147483648.
int countLaunch(const QString& key) {
  // A 32-bit counter wraps around, as the stored number does.
  const int count =
      static_cast<int>(static_cast<unsigned>(settings::read(key, settings::IloscUruchomien)) + 1u);
  // The result is ignored, so the raised count is returned even when it could not be stored.
  settings::write(key, settings::IloscUruchomien, count);
  return count;
}
