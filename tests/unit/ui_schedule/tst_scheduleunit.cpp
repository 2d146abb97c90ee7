// The schedule window against a fixed clock: today's day, the line on air,
// marks in and out, the link, Enter and Escape.
#include "schedule/wczytajramowke.h"
#include "scheduledoc.h"
#include "ui/scheduleUnit.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// 16 December 2026 is a Wednesday.
const QDateTime kWednesday2115(QDate(2026, 12, 16), QTime(21, 15));

TRamowka week(const QString& marks = {}) {
  const QByteArray doc = scheduledoc::document({"07:00:00-08:00:00 Niedziela; 09:00:00-10:00:00 Niedziela2",
                                                "20:00:00-21:00:00 Poniedziałek",
                                                {},
                                                "08:30:00-09:00:00 Rano; 21:00:00-22:00:00 Wieczór",
                                                {},
                                                "10:00:00-11:00:00 Piątek; 12:00:00-13:00:00 P2",
                                                {},
                                                {}});
  TRamowka r = WczytajRamowke(doc, QStringLiteral("1.0"), marks)->model.Ramowka;
  r.Dni[3].Audycje[1].Opis = QStringLiteral("Opis wieczoru");
  r.Dni[3].Audycje[1].Link = QStringLiteral("https://zefirada.example/wieczor");
  return r;
}

}  // namespace

class TestScheduleUnit : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void todayAndTheLineOnAir();
  void anotherDay();
  void marksInAndOut();
  void daysWithoutLinesKeepTheirMarks();
  void enterAndEscape();
};

void TestScheduleUnit::todayAndTheLineOnAir() {
  TRamowkaForma w(week(), {}, kWednesday2115);
  QVERIFY(w.DzienSpeedButtons[3]->isChecked());
  QCOMPARE(w.RamowkaCheckListBox->count(), 2);
  QCOMPARE(w.RamowkaCheckListBox->item(1)->text(), QStringLiteral("21:00  TERAZ! Wieczór"));
  QCOMPARE(w.IndeksTeraz, 1);
  QCOMPARE(w.RamowkaCheckListBox->currentRow(), 1);
  QCOMPARE(w.OpisLabel->text(), QStringLiteral("Opis wieczoru"));
  QVERIFY(!w.UrlLabel->isHidden());
  QVERIFY(w.UrlLabel->toolTip().contains(QStringLiteral("https://zefirada.example/wieczor")));
  w.RamowkaCheckListBox->setCurrentRow(0);
  QVERIFY(w.UrlLabel->isHidden());
}

void TestScheduleUnit::anotherDay() {
  TRamowkaForma w(week(), {}, kWednesday2115);
  QTest::mouseClick(w.DzienSpeedButtons[5], Qt::LeftButton);
  QVERIFY(!w.DzienSpeedButtons[3]->isChecked());
  QVERIFY(w.DzienSpeedButtons[5]->isChecked());
  QCOMPARE(w.IndeksTeraz, -1);
  QCOMPARE(w.RamowkaCheckListBox->item(0)->text(), QStringLiteral("10:00  Piątek"));
  QCOMPARE(w.RamowkaCheckListBox->currentRow(), 0);
}

void TestScheduleUnit::marksInAndOut() {
  const QString stored = QStringLiteral("3,21:00:00");
  TRamowkaForma w(week(stored), stored, kWednesday2115);
  QCOMPARE(w.RamowkaCheckListBox->item(1)->checkState(), Qt::Checked);
  w.RamowkaCheckListBox->item(1)->setCheckState(Qt::Unchecked);
  w.RamowkaCheckListBox->item(0)->setCheckState(Qt::Checked);
  w.DzienSpeedButtonClick(0);
  w.RamowkaCheckListBox->item(1)->setCheckState(Qt::Checked);
  w.RamowkaCheckListBox->item(0)->setCheckState(Qt::Checked);
  w.DzienSpeedButtonClick(1);
  w.RamowkaCheckListBox->item(0)->setCheckState(Qt::Checked);
  QTest::mouseClick(w.OkButton, Qt::LeftButton);
  QCOMPARE(w.result(), int(QDialog::Accepted));
  QCOMPARE(w.harmonogram(), QStringLiteral("0,07:00:00|0,09:00:00|1,20:00:00|3,08:30:00"));
}

void TestScheduleUnit::daysWithoutLinesKeepTheirMarks() {
  const QString stored = QStringLiteral("2,06:00:00|3,21:00:00|4,10:00:00");
  // A model emptied by a failed parse shows empty days; OK keeps every mark.
  TRamowkaForma empty(TRamowka{}, stored, kWednesday2115);
  QCOMPARE(empty.RamowkaCheckListBox->count(), 0);
  QCOMPARE(empty.harmonogram(), stored);
  // Days with lines speak for themselves.
  TRamowkaForma w(week(stored), stored, kWednesday2115);
  w.RamowkaCheckListBox->item(1)->setCheckState(Qt::Unchecked);
  QTest::mouseClick(w.OkButton, Qt::LeftButton);
  QCOMPARE(w.harmonogram(), QStringLiteral("2,06:00:00|4,10:00:00"));
}

void TestScheduleUnit::enterAndEscape() {
  TRamowkaForma ok(week(), {}, kWednesday2115);
  ok.show();
  QVERIFY(QTest::qWaitForWindowExposed(&ok));
  QTest::keyClick(ok.RamowkaCheckListBox, Qt::Key_Return);
  QCOMPARE(ok.result(), int(QDialog::Accepted));
  TRamowkaForma cancel(week(), {}, kWednesday2115);
  cancel.show();
  QVERIFY(QTest::qWaitForWindowExposed(&cancel));
  QTest::keyClick(cancel.RamowkaCheckListBox, Qt::Key_Escape);
  QCOMPARE(cancel.result(), int(QDialog::Rejected));
}

QTEST_MAIN(TestScheduleUnit)
#include "tst_scheduleunit.moc"
