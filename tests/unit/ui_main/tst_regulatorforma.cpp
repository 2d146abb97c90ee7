// FormCreate's decisions as the controller applies them: timers, texts,
// place, counters. Runs without a display (offscreen platform).

#include "core/parametry.h"
#include "core/rejestr.h"
#include "playback/playbackcontroller.h"
#include "ui/mainUnit.h"
#include "ui/tray.h"
#include "ui/widgets/mainview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

// Runs the main form's start-up and shutdown against real settings. Each test writes the values it
// needs under klucz(), builds a TRegulatorForma, calls FormCreate with a list of arguments and
// reads the result from the form's state, timers, player and tray. The values must be written
// before FormCreate, which applies them. Every test starts with an empty configuration directory,
// so nothing stored by one reaches the next.
class RegulatorFormaTest : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void initTestCase() { decodeConstantTexts(); }

  // Called before each test and each data row. Replacing m_dir also removes the previous
  // directory, and the start counter expected to be 1 for a fresh user depends on that.
  void init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->path()));
  }

  // The switch counts in either case, but only as the first argument after the program's name, and
  // only with the setting on. In the rows that stay unarmed the delay is stored but not compared.
  void autostart_data() {
    QTest::addColumn<QStringList>("argumenty");
    QTest::addColumn<int>("odtwarzaj");
    QTest::addColumn<int>("opoznienie");
    QTest::addColumn<bool>("uzbrojony");
    QTest::newRow("/s, on") << QStringList{"eterofon", "/s"} << 1 << 5000 << true;
    QTest::newRow("/S, on") << QStringList{"eterofon", "/S"} << 1 << 2000 << true;
    QTest::newRow("/s, off") << QStringList{"eterofon", "/s"} << 0 << 2000 << false;
    QTest::newRow("/s second") << QStringList{"eterofon", "x", "/s"} << 1 << 2000 << false;
    QTest::newRow("no switch") << QStringList{"eterofon"} << 1 << 2000 << false;
  }

  void autostart() {
    QFETCH(QStringList, argumenty);
    QFETCH(int, odtwarzaj);
    QFETCH(int, opoznienie);
    QFETCH(bool, uzbrojony);
    ZapiszLiczbe(klucz(), QStringLiteral("OdtwarzajPrzyUruchamianiu"), odtwarzaj);
    ZapiszLiczbe(klucz(), QStringLiteral("CzasDoRozpoczecia"), opoznienie);
    TRegulatorForma forma;
    QVERIFY(forma.FormCreate(argumenty));
    QCOMPARE(forma.startTimer().isActive(), uzbrojony);
    if (uzbrojony) {
      QCOMPARE(forma.startTimer().interval(), opoznienie);
      // One shot, so that the start is not triggered again every few seconds.
      QVERIFY(forma.startTimer().isSingleShot());
    }
  }

  // No setting is written here, so each value checked is the one used when the entry is missing.
  void defaultsOfFreshUser() {
    TRegulatorForma forma;
    QVERIFY(forma.FormCreate({QStringLiteral("eterofon")}));
    QVERIFY(forma.state().OknoUkryte);
    QVERIFY(!forma.isVisible());
    QVERIFY(!forma.state().Zamykanie);
    QVERIFY(!forma.state().ZawszeNaWierzchu);
    QCOMPARE(forma.player()->SekundySluchania(), 0);
    QCOMPARE(forma.tray()->SekundyPodpowiedzi(), 3);
    QVERIFY(forma.state().PrzypomnieniaNaZywo);
    QCOMPARE(forma.state().CzasPrzypomnienia, 120);
    QVERIFY(!forma.state().ZapisStatusow);
    QVERIFY(forma.rssTimer().isActive());
    // In milliseconds: five minutes.
    QCOMPARE(forma.rssTimer().interval(), 300000);
    QVERIFY(forma.state().UchwytOknaGlownego != 0);
    QCOMPARE(forma.windowTitle(), QStringLiteral("Eterofon"));
    // The 339 x 156 client area inside the skin's frame and title bar.
    QCOMPARE(forma.view()->client->size(), QSize(339, 156));
    // The skin adds 2 pixels to the width (339 + 2) and 24 to the height (156 + 24).
    QCOMPARE(forma.size(), QSize(341, 180));
    const QRect obszar = QGuiApplication::primaryScreen()->availableGeometry();
    // Bottom right corner of the available area, 30 pixels from both edges. In an 800 x 800 area
    // at 0,0 the form stands at 429,590.
    QCOMPARE(forma.pos(),
             QPoint(obszar.x() + obszar.width() - 341 - 30, obszar.y() + obszar.height() - 180 - 30));
    // Either caption is accepted, as the test does not control which one start-up picks.
    QVERIFY(forma.state().NapisDomyslny.startsWith(constants().NazwaProgramu) ||
            forma.state().NapisDomyslny == constants().NapisSpecjalny);
    QVERIFY(
        forma.state().AgentSieciowy.endsWith(QStringLiteral(" (+") + constants().AdresStronyProgramu + u')'));
    // The missing counter is taken as 0 and raised once by FormCreate; the -1 would show that
    // nothing was written.
    QCOMPARE(CzytajLiczbe(klucz(), QStringLiteral("IloscUruchomien"), -1), 1);
  }

  void storedSettingsApplied() {
    ZapiszLiczbe(klucz(), QStringLiteral("ZapamietujPozycje"), 1);
    // Stored as x|y, the same form a real exit writes.
    ZapiszTekst(klucz(), QStringLiteral("PozycjaOknaGlownego"), QStringLiteral("100|200"));
    ZapiszLiczbe(klucz(), QStringLiteral("CzasSluchania"), 3661);
    ZapiszLiczbe(klucz(), QStringLiteral("NaWierzchu"), 1);
    ZapiszLiczbe(klucz(), QStringLiteral("CzasWyswietlaniaPodpowiedzi"), 2500);
    ZapiszLiczbe(klucz(), QStringLiteral("AktualizacjaRss"), 2);
    ZapiszLiczbe(klucz(), QStringLiteral("PowiadomieniaNaZywo"), 2);
    // Stored in milliseconds but kept in whole seconds, rounded down: 90500 becomes 90, and the
    // hint time of 2500 above becomes 2.
    ZapiszLiczbe(klucz(), QStringLiteral("CzasPowiadomienNaZywo"), 90500);
    ZapiszLiczbe(klucz(), QStringLiteral("ZapisujStatusy"), 1);
    ZapiszTekst(klucz(), QStringLiteral("StatusyPlik"), QStringLiteral("/tmp/s.txt"));
    ZapiszLiczbe(klucz(), QStringLiteral("IloscUruchomien"), 41);
    TRegulatorForma forma;
    QVERIFY(forma.FormCreate({QStringLiteral("eterofon")}));
    QCOMPARE(forma.pos(), QPoint(100, 200));
    QCOMPARE(forma.player()->SekundySluchania(), 3661);
    QVERIFY(forma.state().ZawszeNaWierzchu);
    // The state alone is not enough; the window itself must carry the flag.
    QVERIFY(forma.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(forma.tray()->SekundyPodpowiedzi(), 2);
    // Only 1 counts as on at start-up.
    QVERIFY(!forma.rssTimer().isActive());
    QVERIFY(!forma.state().PrzypomnieniaNaZywo);
    QCOMPARE(forma.state().CzasPrzypomnienia, 90);
    QVERIFY(forma.state().ZapisStatusow);
    QCOMPARE(forma.state().PlikStatusow, QStringLiteral("/tmp/s.txt"));
    QCOMPARE(CzytajLiczbe(klucz(), QStringLiteral("IloscUruchomien"), -1), 42);
  }

  // Closing without a real exit hides and saves nothing; a real exit saves
  // the time and the place, the destruction the always-on-top switch.
  void closeHidesRealExitSaves() {
    ZapiszLiczbe(klucz(), QStringLiteral("CzasSluchania"), 10);
    // Held by pointer so that the test can destroy the form at a chosen moment and read the
    // settings afterwards.
    auto forma = std::make_unique<TRegulatorForma>();
    QVERIFY(forma->FormCreate({QStringLiteral("eterofon")}));
    forma->RegulacjaMenuItemClick();
    QVERIFY(forma->isVisible());
    QVERIFY(!forma->state().OknoUkryte);
    // Differs from the stored 10, so the reads below tell whether a save has taken place.
    forma->player()->setSekundySluchania(77);
    forma->move(321, 123);
    // close() returns false because the form refuses the close event and hides instead.
    QVERIFY(!forma->close());
    QVERIFY(!forma->isVisible());
    QVERIFY(forma->state().OknoUkryte);
    QCOMPARE(CzytajLiczbe(klucz(), QStringLiteral("CzasSluchania"), -1), 10);
    QCOMPARE(CzytajTekst(klucz(), QStringLiteral("PozycjaOknaGlownego"), QString()), QString());

    forma->setOnTop(true);
    // The real exit: it sets Zamykanie and has saved the time and the place by the time it
    // returns.
    forma->ZakonczMenuItemClick();
    QVERIFY(forma->state().Zamykanie);
    QCOMPARE(CzytajLiczbe(klucz(), QStringLiteral("CzasSluchania"), -1), 77);
    QCOMPARE(CzytajTekst(klucz(), QStringLiteral("PozycjaOknaGlownego"), QString()),
             QStringLiteral("321|123"));
    QCOMPARE(CzytajLiczbe(klucz(), QStringLiteral("NaWierzchu"), -1), -1);  // not before the destruction
    forma.reset();
    QCOMPARE(CzytajLiczbe(klucz(), QStringLiteral("NaWierzchu"), -1), 1);
  }

private:
  static QString klucz() { return constants().KluczUstawien; }
  std::unique_ptr<QTemporaryDir> m_dir;
};

// Written out instead of QTEST_MAIN because the platform must be chosen before QApplication is
// constructed. Closing the last window must not quit the application, since here a close only
// hides the form.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  RegulatorFormaTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_regulatorforma.moc"
