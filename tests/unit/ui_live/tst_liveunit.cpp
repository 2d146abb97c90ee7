// The live programme reminder: its texts, its growth and its answers.
#include "ui/liveUnit.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Checks the live programme reminder through its public widgets. The texts and growth tests build
// TNaZywoForma directly and read its labels and geometry without showing it. The answers test goes
// through ZapytajOStart, so the window has to be answered from a timer while that call is still
// running.
class TestLiveUnit : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void texts();
  void growth_data();
  void growth();
  void answers_data();
  void answers();
};

void TestLiveUnit::texts() {
  // The title holds %godzina% and markup, and both must come out as typed: the hour goes into the
  // sentence, not into the title.
  TNaZywoForma w(QStringLiteral("20:00"), QStringLiteral("Audycja %godzina% <b>x</b>"), QString(),
                 QStringLiteral("Zofia"));
  QCOMPARE(w.InformacjaLabel->text(),
           QStringLiteral("O 20:00 rozpocznie się: Audycja %godzina% <b>x</b> na żywo w radiu Zefirada"));
  QCOMPARE(w.InformacjaLabel->textFormat(), Qt::PlainText);
  QCOMPARE(w.OpisLabel->text(), QStringLiteral("Audycję prowadzi Zofia"));
  QCOMPARE(w.titleLabel()->text(), QStringLiteral("Zbliża się audycja Na Żywo w radio Zefirada"));
}

// The window grows by 11 pixels a line of the description; the question
// and the buttons move down with it and stay below the text.
void TestLiveUnit::growth_data() {
  QTest::addColumn<QString>("opis");
  QTest::addColumn<int>("lines");
  // The host's line stands alone here; with a short text, that text and an empty line come above
  // it. So one line of text gives 1 + 1 + 1 = 3.
  QTest::newRow("no short text") << QString() << 1;
  QTest::newRow("short text, empty line, host") << QStringLiteral("Zadzwoń do studia!") << 3;
  QTest::newRow("short text of two lines")
      << QStringLiteral("Zadzwoń do studia i zadaj pytanie naszemu gościowi o wiatr i chmury.") << 4;
}

void TestLiveUnit::growth() {
  QFETCH(QString, opis);
  QFETCH(int, lines);
  TNaZywoForma w(QStringLiteral("20:00"), QStringLiteral("R"), opis, QStringLiteral("Zofia"));
  QCOMPARE(w.OpisLabel->height(), lines * QFontMetrics(w.OpisLabel->font()).lineSpacing());
  // With 3 lines the growth is 33: the window is 217 high, the buttons stand at 152 and the
  // question at 125.
  const int growth = lines * 11;
  QCOMPARE(w.height(), 184 + growth);
  QCOMPARE(w.TakButton->y(), 119 + growth);
  QCOMPARE(w.NieButton->y(), 119 + growth);
  QCOMPARE(w.PotwierdzenieLabel->y(), 92 + growth);
  // The label's height follows the font's line spacing while the window grows by a fixed 11, so an
  // overlap has to be ruled out separately.
  QVERIFY(w.PotwierdzenieLabel->y() > w.OpisLabel->geometry().bottom());
}

void TestLiveUnit::answers_data() {
  QTest::addColumn<int>("how");  // 0: Tak, 1: Nie, 2: Escape
  QTest::addColumn<bool>("yes");
  QTest::newRow("Tak") << 0 << true;
  QTest::newRow("Nie") << 1 << false;
  QTest::newRow("Escape") << 2 << false;
}

void TestLiveUnit::answers() {
  QFETCH(int, how);
  QFETCH(bool, yes);
  // Queued before the call below, which returns only once the window is answered; the event loop
  // running inside that call fires it.
  QTimer::singleShot(0, this, [how] {
    auto* w = qobject_cast<TNaZywoForma*>(QApplication::activeModalWidget());
    QVERIFY(w);
    if (how == 2) {
      QTest::keyClick(w, Qt::Key_Escape);
    } else {
      QTest::mouseClick(how == 0 ? w->TakButton : w->NieButton, Qt::LeftButton);
    }
  });
  QCOMPARE(ZapytajOStart(QStringLiteral("20:00"), QStringLiteral("R"), QString(), QStringLiteral("Z")), yes);
}

QTEST_MAIN(TestLiveUnit)
#include "tst_liveunit.moc"
