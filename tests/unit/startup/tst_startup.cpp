// The controller's start-up decisions, against the real settings file.

#include "core/rejestr.h"
#include "core/settings.h"
#include "core/startup.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Names the settings store in every call below. freshUserReadsDefaults expects its file to be this
// name plus ".conf" directly in the temporary directory.
const QString kKlucz = QStringLiteral("EterofonTest");
const QRect kObszar(0, 0, 1280, 770);  // a screen with a 30-pixel panel at the bottom
const QSize kOkno(339, 156);
// The window goes in the bottom-right corner of the work area, 30 pixels from both edges: 1280 -
// 339 - 30 = 911 and 770 - 156 - 30 = 584.
const QPoint kDomyslne(1280 - 339 - 30, 770 - 156 - 30);
}  // namespace

class StartupTest : public QObject {
  Q_OBJECT
private Q_SLOTS:
  // Qt Test calls this before each test function and again before each data row, so no test sees
  // settings that an earlier one wrote. Assigning the new directory destroys the old one, which
  // removes its files.
  void init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Has to be set before a test touches the settings, or they would go to the real user's
    // configuration. It also undoes the path that refusedWriteIsReportedNotThrown leaves in the
    // variable.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->path()));
  }

  // Rows with a malformed position still have remembering switched on, so it is the text alone
  // that sends them to the default corner. The column types must match the QFETCH types in
  // placement().
  void placement_data() {
    QTest::addColumn<QRect>("obszar");
    QTest::addColumn<int>("zapamietuj");
    QTest::addColumn<QString>("pozycja");
    QTest::addColumn<QPoint>("oczekiwane");
    QTest::newRow("not remembered") << kObszar << 0 << "100|200" << kDomyslne;
    QTest::newRow("remembered") << kObszar << 1 << "100|200" << QPoint(100, 200);
    // Minus signs are valid: a window partly off the left or top edge keeps its place and is not
    // pulled back into the work area.
    QTest::newRow("negative edges") << kObszar << 1 << "-50|-7" << QPoint(-50, -7);
    QTest::newRow("remembered, nothing saved") << kObszar << 1 << "" << kDomyslne;
    // The flag is an integer and is compared with exactly 1. A stored 2 counts as off, although
    // the position text beside it is valid.
    QTest::newRow("only 1 counts as on") << kObszar << 2 << "100|200" << kDomyslne;
    QTest::newRow("no separator") << kObszar << 1 << "100200" << kDomyslne;
    QTest::newRow("missing top") << kObszar << 1 << "100|" << kDomyslne;
    QTest::newRow("three parts") << kObszar << 1 << "1|2|3" << kDomyslne;
    QTest::newRow("letters") << kObszar << 1 << "abc|def" << kDomyslne;
    // 99999999999 is larger than 2147483647, the largest 32-bit int. The whole position is then
    // dropped, including the valid second part, rather than wrapped or clipped.
    QTest::newRow("beyond 32 bits") << kObszar << 1 << "99999999999|1" << kDomyslne;
    // The origin of the work area has to be added to its size, as on a second screen: x = 1280 +
    // 1920 - 339 - 30 = 2831 and y = 24 + 1056 - 156 - 30 = 894.
    QTest::newRow("work area off the origin")
        << QRect(1280, 24, 1920, 1056) << 0 << "" << QPoint(1280 + 1920 - 339 - 30, 24 + 1056 - 156 - 30);
  }

  void placement() {
    QFETCH(QRect, obszar);
    QFETCH(int, zapamietuj);
    QFETCH(QString, pozycja);
    QFETCH(QPoint, oczekiwane);
    QCOMPARE(windowPosition(obszar, kOkno, zapamietuj, pozycja), oczekiwane);
  }

  void positionTextRoundTrips() {
    QCOMPARE(positionText(QPoint(1021, 546)), QStringLiteral("1021|546"));
    // Writer and reader must agree on separator, order and sign: (-3, 40) goes out as text and has
    // to come back as the same point, not as the default corner.
    QCOMPARE(windowPosition(kObszar, kOkno, 1, positionText(QPoint(-3, 40))), QPoint(-3, 40));
  }

  // Two different years for 25 October show that only day and month decide. The neighbouring days
  // and the same day in November guard both parts of that comparison.
  void idleText_data() {
    QTest::addColumn<QDate>("dzien");
    QTest::addColumn<bool>("specjalny");
    QTest::newRow("25 October") << QDate(2026, 10, 25) << true;
    QTest::newRow("25 October, another year") << QDate(2001, 10, 25) << true;
    QTest::newRow("24 October") << QDate(2026, 10, 24) << false;
    QTest::newRow("26 October") << QDate(2026, 10, 26) << false;
    QTest::newRow("25 November") << QDate(2026, 11, 25) << false;
  }

  void idleText() {
    QFETCH(QDate, dzien);
    QFETCH(bool, specjalny);
    // The special text replaces the whole line on the special day and is left out on other days,
    // when name and version are joined with the fixed ending.
    const QString napis = composeIdleText(dzien, QStringLiteral("Eterofon"), QStringLiteral("1.0.0.0"),
                                          QStringLiteral("Sto lat!"));
    QCOMPARE(napis, specjalny ? QStringLiteral("Sto lat!")
                              : QStringLiteral("Eterofon 1.0.0.0 — pierwszy odtwarzacz radia Zefirada"));
  }

  void agentText() {
    QCOMPARE(composeUserAgent(QStringLiteral("Eterofon"), QStringLiteral("1.0.0.0"),
                              QStringLiteral("http://127.0.0.1:18000/")),
             QStringLiteral("Eterofon 1.0.0.0 (+http://127.0.0.1:18000/)"));
  }

  // The first list element is the program's own name, so the switch is the second one. It comes
  // back in lower case, and a list without a second element gives an empty text.
  void commandLineSwitch_data() {
    QTest::addColumn<QStringList>("argumenty");
    QTest::addColumn<QString>("przelacznik");
    QTest::newRow("none") << QStringList{"eterofon"} << "";
    QTest::newRow("/s") << QStringList{"eterofon", "/s"} << "/s";
    QTest::newRow("upper-case /S") << QStringList{"eterofon", "/S"} << "/s";
    QTest::newRow("/A") << QStringList{"eterofon", "/A"} << "/a";
    // An unknown first argument is returned as it stands and hides the valid "/s" after it; the
    // function does not search the list.
    QTest::newRow("/s second is ignored") << QStringList{"eterofon", "x", "/s"} << "x";
    QTest::newRow("only the first counts") << QStringList{"eterofon", "/a", "/s"} << "/a";
  }

  void commandLineSwitch() {
    QFETCH(QStringList, argumenty);
    QFETCH(QString, przelacznik);
    // The leading :: is needed. Inside the class the plain name means this test slot, which hides
    // the free function under test.
    QCOMPARE(::commandLineSwitch(argumenty), przelacznik);
  }

  // Milliseconds are cut to whole seconds, not rounded: 2500 gives 2, and 999 gives 0, so a time
  // under one second becomes no time at all.
  void secondsDropTheRemainder() {
    QCOMPARE(secondsFromMilliseconds(3000), 3);
    QCOMPARE(secondsFromMilliseconds(2500), 2);
    QCOMPARE(secondsFromMilliseconds(999), 0);
    QCOMPARE(secondsFromMilliseconds(120000), 120);
  }

  // With an empty directory each field must show its built-in default. Most are 0 or empty, but
  // the times and the two feed switches are not, so a missing entry differs from a stored 0.
  void freshUserReadsDefaults() {
    const StartupSettings u = readStartupSettings(kKlucz);
    QCOMPARE(u.pozycjaOknaGlownego, QString());
    QCOMPARE(u.zapamietujPozycje, 0);
    QCOMPARE(u.czasSluchania, 0);
    QCOMPARE(u.naWierzchu, 0);
    QCOMPARE(u.zapisujStatusy, 0);
    QCOMPARE(u.statusyPlik, QString());
    QCOMPARE(u.ramowkaHarmonogram, QString());
    QCOMPARE(u.czasWyswietlaniaPodpowiedzi, 3000);
    QCOMPARE(u.odtwarzajPrzyUruchamianiu, 0);
    QCOMPARE(u.czasDoRozpoczecia, 2000);
    QCOMPARE(u.aktualizacjaRss, 1);
    QCOMPARE(u.czasAktualizacjiRss, 300000);
    QCOMPARE(u.powiadomieniaNaZywo, 1);
    QCOMPARE(u.czasPowiadomienNaZywo, 120000);
    QCOMPARE(u.skora, QString());
    QCOMPARE(u.skoraOdcien, 0);
    QCOMPARE(u.skoraNasycenie, 0);
    // Reading must not create the file: a user who has only started the program has nothing
    // written by this function.
    QVERIFY(!QFile::exists(m_dir->filePath(kKlucz + QStringLiteral(".conf"))));
  }

  // The stored numbers differ from their defaults, so a field that missed its entry would show the
  // default and fail.
  void storedValuesAreRead() {
    ZapiszTekst(kKlucz, QStringLiteral("PozycjaOknaGlownego"), QStringLiteral("100|200"));
    ZapiszLiczbe(kKlucz, QStringLiteral("ZapamietujPozycje"), 1);
    ZapiszLiczbe(kKlucz, QStringLiteral("CzasSluchania"), 3661);
    ZapiszLiczbe(kKlucz, QStringLiteral("NaWierzchu"), 1);
    ZapiszLiczbe(kKlucz, QStringLiteral("CzasWyswietlaniaPodpowiedzi"), 2500);
    ZapiszLiczbe(kKlucz, QStringLiteral("OdtwarzajPrzyUruchamianiu"), 1);
    ZapiszLiczbe(kKlucz, QStringLiteral("CzasDoRozpoczecia"), 5000);
    // The settings window spells these two names differently.
    ZapiszLiczbe(kKlucz, QStringLiteral("AktualizacjaRss"), 0);
    ZapiszLiczbe(kKlucz, QStringLiteral("CzasAktualizacjiRss"), 60000);
    ZapiszLiczbe(kKlucz, QStringLiteral("PowiadomieniaNaZywo"), 0);
    // A stored 0 has to come back as 0. If the reader took 0 for "missing", the default of 120000
    // would appear here.
    ZapiszLiczbe(kKlucz, QStringLiteral("CzasPowiadomienNaZywo"), 0);
    ZapiszTekst(kKlucz, QStringLiteral("RamowkaHarmonogram"), QStringLiteral("1|2"));
    ZapiszTekst(kKlucz, QStringLiteral("Skora"), QStringLiteral("Ciemna"));
    const StartupSettings u = readStartupSettings(kKlucz);
    QCOMPARE(u.pozycjaOknaGlownego, QStringLiteral("100|200"));
    QCOMPARE(u.zapamietujPozycje, 1);
    QCOMPARE(u.czasSluchania, 3661);
    QCOMPARE(u.naWierzchu, 1);
    QCOMPARE(u.czasWyswietlaniaPodpowiedzi, 2500);
    QCOMPARE(u.odtwarzajPrzyUruchamianiu, 1);
    QCOMPARE(u.czasDoRozpoczecia, 5000);
    QCOMPARE(u.aktualizacjaRss, 0);
    QCOMPARE(u.czasAktualizacjiRss, 60000);
    QCOMPARE(u.powiadomieniaNaZywo, 0);
    QCOMPARE(u.czasPowiadomienNaZywo, 0);
    QCOMPARE(u.ramowkaHarmonogram, QStringLiteral("1|2"));
    QCOMPARE(u.skora, QStringLiteral("Ciemna"));
  }

  // A store that refuses writes: the integer writes report it instead of
  // throwing, and reads fall back to the entries' defaults.
  void refusedWriteIsReportedNotThrown() {
    const QString plainFile = m_dir->path() + QStringLiteral("/plain-file");
    QFile file(plainFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The configuration path runs through a regular file, so its directory cannot be created.
    // Unlike removed write permission, this also stops a test run as root.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(plainFile + QStringLiteral("/config")));
    QVERIFY(!settings::write(kKlucz, settings::PoziomGlosnosci, 40));
    QCOMPARE(countLaunch(kKlucz), 1);  // this start is counted, not stored
    // 50 is the entry's own default. Reading 40 here would mean the refused value was still being
    // served from memory.
    QCOMPARE(settings::read(kKlucz, settings::PoziomGlosnosci), 50);
    settings::write(kKlucz, settings::Skora, QStringLiteral("Ciemna"));
    QCOMPARE(settings::read(kKlucz, settings::Skora), QString());
    // This read passes its own fallback, which must be returned when nothing is stored.
    QCOMPARE(settings::read(kKlucz, settings::UrlStrumien, QStringLiteral("http://x/lista.pls")),
             QStringLiteral("http://x/lista.pls"));
  }

  void launchCounterRisesByOne() {
    QCOMPARE(countLaunch(kKlucz), 1);
    QCOMPARE(countLaunch(kKlucz), 2);
    // The -1 is the fallback for a missing entry, so a counter that was returned but not stored
    // would show up as -1 instead of 2.
    QCOMPARE(CzytajLiczbe(kKlucz, QStringLiteral("IloscUruchomien"), -1), 2);
  }

private:
  std::unique_ptr<QTemporaryDir> m_dir;
};

// The guiless main creates a QCoreApplication, so these tests need no display. QRect and QPoint
// belong to QtCore and work without one.
QTEST_GUILESS_MAIN(StartupTest)
#include "tst_startup.moc"
