// The constant texts: what the build stores comes back as configured.

#include "core/metody.h"
#include "core/parametry.h"
#include "core/scrambled_constants.h"
#include "plain_constant_texts.h"

#include <QTest>
#include <cstring>

// Checks the decoded constant texts in two ways: against the plain values the build was configured
// with, and against the scrambled table itself. Decoding has to come before any text is read, so
// it sits in initTestCase, which Qt Test runs ahead of the data functions too. A data-driven pair
// then compares the texts one by one, while a separate test walks the raw table, decodes each
// entry and scrambles it again to see that both directions agree.
class TestParametry : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { decodeConstantTexts(); }

  void everyTextIsPlainAfterStartUp_data() {
    QTest::addColumn<QString>("odczytany");
    QTest::addColumn<QString>("skonfigurowany");
    const ConstantTexts& stale = constants();
    QTest::newRow("NazwaProgramu") << stale.NazwaProgramu << ETEROFON_PLAIN_NazwaProgramu;
    QTest::newRow("KluczUstawien") << stale.KluczUstawien << ETEROFON_PLAIN_KluczUstawien;
    QTest::newRow("AdresListyOdtwarzania")
        << stale.AdresListyOdtwarzania << ETEROFON_PLAIN_AdresListyOdtwarzania;
    QTest::newRow("AdresSerwisu") << stale.AdresSerwisu << ETEROFON_PLAIN_AdresSerwisu;
    QTest::newRow("NazwaAgenta") << stale.NazwaAgenta << ETEROFON_PLAIN_NazwaAgenta;
    QTest::newRow("AdresStronyProgramu") << stale.AdresStronyProgramu << ETEROFON_PLAIN_AdresStronyProgramu;
    QTest::newRow("AdresStronyRadia") << stale.AdresStronyRadia << ETEROFON_PLAIN_AdresStronyRadia;
    QTest::newRow("AdresCzatu") << stale.AdresCzatu << ETEROFON_PLAIN_AdresCzatu;
    QTest::newRow("AdresRss") << stale.AdresRss << ETEROFON_PLAIN_AdresRss;
    QTest::newRow("AdresRamowki") << stale.AdresRamowki << ETEROFON_PLAIN_AdresRamowki;
    QTest::newRow("WersjaRamowki") << stale.WersjaRamowki << ETEROFON_PLAIN_WersjaRamowki;
    QTest::newRow("PlikInstalatora") << stale.PlikInstalatora << ETEROFON_PLAIN_PlikInstalatora;
    QTest::newRow("AdresSkype") << stale.AdresSkype << ETEROFON_PLAIN_AdresSkype;
    QTest::newRow("AdresFacebook") << stale.AdresFacebook << ETEROFON_PLAIN_AdresFacebook;
    QTest::newRow("NapisSpecjalny") << stale.NapisSpecjalny << ETEROFON_PLAIN_NapisSpecjalny;
  }

  void everyTextIsPlainAfterStartUp() {
    QFETCH(QString, odczytany);
    QFETCH(QString, skonfigurowany);
    QCOMPARE(odczytany, skonfigurowany);
    // Two empty texts would pass the comparison above, so emptiness is ruled out on its own.
    QVERIFY(!odczytany.isEmpty());
  }

  void noTextIsStoredInPlain() {
    // The rows of everyTextIsPlainAfterStartUp_data, fifteen as well, are written by hand. A table
    // that grows or shrinks fails here, so that the rows are brought into step.
    QCOMPARE(kScrambledConstantCount, std::size_t{15});
    for (std::size_t i = 0; i < kScrambledConstantCount; ++i) {
      const QString zapisany = QString::fromLatin1(kScrambledConstants[i].scrambled);
      const QString jawny = Odszyfruj(zapisany);
      QVERIFY2(!zapisany.contains(jawny), kScrambledConstants[i].name);
      QCOMPARE(scrambleText(jawny), zapisany);
    }
  }
};

QTEST_GUILESS_MAIN(TestParametry)
#include "tst_parametry.moc"
