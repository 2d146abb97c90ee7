// The schedule window against a clock of its own: its size, today's day,
// the line on air as the clock moves, marks in and out and how they are
// seen under every skin, the link, Enter and Escape.
#include "platform/skory/appearance.h"
#include "platform/skory/skinlibrary.h"
#include "schedule/wczytajramowke.h"
#include "scheduledoc.h"
#include "ui/scheduleUnit.h"
#include "ui/widgets/linklabel.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// 16 December 2026 is a Wednesday.
const QDateTime kWednesday2115(QDate(2026, 12, 16), QTime(21, 15));

// A clock standing still at one moment. The moment is copied into the lambda, so the clock may
// outlive the argument.
TRamowkaForma::Clock at(const QDateTime& moment) {
  return [moment] { return moment; };
}

// Pixels of `image` in `area` far from `background`.
int standingOut(const QImage& image, const QRect& area, const QColor& background) {
  // A pixel counts when its red, green and blue differences add up to more than 150. Against
  // white, a grey of 200 gives 3 x 55 = 165 and counts; a grey of 210 gives 135 and does not.
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      count += std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                           std::abs(c.blue() - background.blue()) >
                       150
                   ? 1
                   : 0;
    }
  return count;
}

// A small week indexed from Sunday as 0: lines on Sunday, Monday, Wednesday and Friday, none on
// the other days. Tests rely on these hours and on the empty Tuesday and Thursday, so a change
// here reaches most of them.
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
  // Only Wednesday's evening slot gets a description and a link here, so moving to the morning
  // line shows what happens without them.
  r.Dni[3].Audycje[1].Opis = QStringLiteral("Opis wieczoru");
  r.Dni[3].Audycje[1].Link = QStringLiteral("https://zefirada.example/wieczor");
  return r;
}

}  // namespace

// Drives TRamowkaForma with a made-up week and a clock passed in, so that the day and the line on
// air do not depend on when the tests run. Most tests build the window from week() and at(), click
// day buttons or change check marks, and read the list, IndeksTeraz or harmonogram(). Marks travel
// as text, day,start joined by |, into both the model and the window, and come back out of
// harmonogram().
class TestScheduleUnit : public QObject {
  Q_OBJECT
private Q_SLOTS:
  // A skin is applied to the whole program, so the built-in one is put back after every test and
  // data row, failed ones included.
  void cleanup() { skory::applyToProgram(skory::SkinLibrary::builtIn()); }
  void size();
  void todayAndTheLineOnAir();
  void onAirAtEachClick_data();
  void onAirAtEachClick();
  void anotherDay();
  void marksInAndOut();
  void daysWithoutLinesKeepTheirMarks();
  void enterAndEscape();
  void linkUnderlinedUnderTheMouse();
  void checkBoxesSeenUnderEverySkin_data();
  void checkBoxesSeenUnderEverySkin();
};

void TestScheduleUnit::size() {
  TRamowkaForma w(week(), {}, at(kWednesday2115));
  QCOMPARE(w.size(), QSize(572, 362));
}

// 21:15 falls in the second of Wednesday's two lines, 21:00 to 22:00, which must be marked,
// selected and described at once.
void TestScheduleUnit::todayAndTheLineOnAir() {
  TRamowkaForma w(week(), {}, at(kWednesday2115));
  QVERIFY(w.DzienSpeedButtons[3]->isChecked());
  QCOMPARE(w.RamowkaCheckListBox->count(), 2);
  QCOMPARE(w.RamowkaCheckListBox->item(1)->text(), QStringLiteral("21:00  TERAZ! Wieczór"));
  QCOMPARE(w.IndeksTeraz, 1);
  QCOMPARE(w.RamowkaCheckListBox->currentRow(), 1);
  QCOMPARE(w.OpisLabel->text(), QStringLiteral("Opis wieczoru"));
  // The window is not shown in this test, so isVisible() would be false whatever the label's own
  // state; isHidden() tells whether it was hidden explicitly.
  QVERIFY(!w.UrlLabel->isHidden());
  QVERIFY(w.UrlLabel->toolTip().contains(QStringLiteral("https://zefirada.example/wieczor")));
  w.RamowkaCheckListBox->setCurrentRow(0);
  QVERIFY(w.UrlLabel->isHidden());
}

// The window stays open across a programme's boundary or midnight: a day
// button marks the line on air at the moment it is clicked.
void TestScheduleUnit::onAirAtEachClick_data() {
  QTest::addColumn<QDateTime>("opened");
  QTest::addColumn<QDateTime>("clicked");
  QTest::addColumn<int>("day");
  QTest::addColumn<QString>("onAir");  // the line marked; empty: none
  // Opened at 09:15, in the gap after the morning line, and clicked at 21:15.
  QTest::newRow("past a boundary") << kWednesday2115.addSecs(-12 * 3600) << kWednesday2115 << 3
                                   << QStringLiteral("21:00  TERAZ! Wieczór");
  // Clicked at 22:15, after the evening line has ended, so the mark put there at opening must go.
  QTest::newRow("programme over") << kWednesday2115 << kWednesday2115.addSecs(3600) << 3 << QString();
  // Opened on Wednesday and clicked on Friday at 10:30, inside the line from 10:00 to 11:00.
  QTest::newRow("past midnight") << kWednesday2115 << QDateTime(QDate(2026, 12, 18), QTime(10, 30)) << 5
                                 << QStringLiteral("10:00  TERAZ! Piątek");
}

void TestScheduleUnit::onAirAtEachClick() {
  QFETCH(QDateTime, opened);
  QFETCH(QDateTime, clicked);
  QFETCH(int, day);
  QFETCH(QString, onAir);
  QDateTime now = opened;
  // The clock refers to the local variable, so the assignment below moves the time for a window
  // already open.
  TRamowkaForma w(week(), {}, [&now] { return now; });
  now = clicked;
  QTest::mouseClick(w.DzienSpeedButtons[day], Qt::LeftButton);
  // Collects every marked line, so a stale mark left beside the right one fails the test too.
  QStringList marked;
  for (int i = 0; i < w.RamowkaCheckListBox->count(); ++i)
    if (w.RamowkaCheckListBox->item(i)->text().contains(QStringLiteral("TERAZ!")))
      marked << w.RamowkaCheckListBox->item(i)->text();
  QCOMPARE(marked, onAir.isEmpty() ? QStringList() : QStringList{onAir});
  QCOMPARE(w.IndeksTeraz >= 0, !onAir.isEmpty());
}

void TestScheduleUnit::anotherDay() {
  TRamowkaForma w(week(), {}, at(kWednesday2115));
  QTest::mouseClick(w.DzienSpeedButtons[5], Qt::LeftButton);
  QVERIFY(!w.DzienSpeedButtons[3]->isChecked());
  QVERIFY(w.DzienSpeedButtons[5]->isChecked());
  // No line of Friday is on air on a Wednesday, so there is no index and the selection falls back
  // to the first line.
  QCOMPARE(w.IndeksTeraz, -1);
  QCOMPARE(w.RamowkaCheckListBox->item(0)->text(), QStringLiteral("10:00  Piątek"));
  QCOMPARE(w.RamowkaCheckListBox->currentRow(), 0);
}

// Follows marks through changes of day. The list shows one day at a time, so the marks of the day
// being left must be kept before it is filled again.
void TestScheduleUnit::marksInAndOut() {
  const QString stored = QStringLiteral("3,21:00:00");
  TRamowkaForma w(week(stored), stored, at(kWednesday2115));
  QCOMPARE(w.RamowkaCheckListBox->item(1)->checkState(), Qt::Checked);
  w.RamowkaCheckListBox->item(1)->setCheckState(Qt::Unchecked);
  w.RamowkaCheckListBox->item(0)->setCheckState(Qt::Checked);
  w.DzienSpeedButtonClick(0);
  // Marked in reverse order on purpose: the result lists 07:00 before 09:00, by day and line and
  // not by order of clicking.
  w.RamowkaCheckListBox->item(1)->setCheckState(Qt::Checked);
  w.RamowkaCheckListBox->item(0)->setCheckState(Qt::Checked);
  w.DzienSpeedButtonClick(1);
  w.RamowkaCheckListBox->item(0)->setCheckState(Qt::Checked);
  // Monday's mark was made after the last change of day, so OK has to collect the day still shown.
  QTest::mouseClick(w.OkButton, Qt::LeftButton);
  QCOMPARE(w.result(), int(QDialog::Accepted));
  QCOMPARE(w.harmonogram(), QStringLiteral("0,07:00:00|0,09:00:00|1,20:00:00|3,08:30:00"));
}

void TestScheduleUnit::daysWithoutLinesKeepTheirMarks() {
  const QString stored = QStringLiteral("2,06:00:00|3,21:00:00|4,10:00:00");
  // A model emptied by a failed parse shows empty days; OK keeps every mark.
  TRamowkaForma empty(TRamowka{}, stored, at(kWednesday2115));
  QCOMPARE(empty.RamowkaCheckListBox->count(), 0);
  QCOMPARE(empty.harmonogram(), stored);
  // Days with lines speak for themselves.
  TRamowkaForma w(week(stored), stored, at(kWednesday2115));
  // Wednesday has lines, so clearing its box drops 3,21:00:00. Tuesday and Thursday have none that
  // could be cleared, and their marks come through unchanged.
  w.RamowkaCheckListBox->item(1)->setCheckState(Qt::Unchecked);
  QTest::mouseClick(w.OkButton, Qt::LeftButton);
  QCOMPARE(w.harmonogram(), QStringLiteral("2,06:00:00|4,10:00:00"));
}

void TestScheduleUnit::enterAndEscape() {
  TRamowkaForma ok(week(), {}, at(kWednesday2115));
  ok.show();
  QVERIFY(QTest::qWaitForWindowExposed(&ok));
  // Sent to the list, not to the dialog: the list must not keep Return or Escape to itself.
  QTest::keyClick(ok.RamowkaCheckListBox, Qt::Key_Return);
  QCOMPARE(ok.result(), int(QDialog::Accepted));
  TRamowkaForma cancel(week(), {}, at(kWednesday2115));
  cancel.show();
  QVERIFY(QTest::qWaitForWindowExposed(&cancel));
  QTest::keyClick(cancel.RamowkaCheckListBox, Qt::Key_Escape);
  QCOMPARE(cancel.result(), int(QDialog::Rejected));
}

// The about window's link label: underlined while the mouse is over it,
// and the underline is drawn, not cut off below the label.
void TestScheduleUnit::linkUnderlinedUnderTheMouse() {
  TRamowkaForma w(week(), {}, at(kWednesday2115));
  QVERIFY(qobject_cast<LinkLabel*>(w.UrlLabel));
  const QImage plain = w.UrlLabel->grab().toImage();
  // Delivered straight to the label, so the result does not depend on where the real pointer is.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), w.UrlLabel->mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(w.UrlLabel, &enter);
  QVERIFY(w.UrlLabel->font().underline());
  const QImage hovered = w.UrlLabel->grab().toImage();
  int changed = 0;
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x)
      changed += plain.pixel(x, y) != hovered.pixel(x, y) ? 1 : 0;
  const int textWidth = w.UrlLabel->fontMetrics().horizontalAdvance(w.UrlLabel->text());
  // An underline one pixel thick changes roughly one pixel per column of text. Half of that is
  // enough, which leaves room for letters that already cover part of it: a text 80 pixels wide
  // needs 40 changed.
  QVERIFY2(changed >= textWidth / 2, qPrintable(QStringLiteral("%1 pixels changed").arg(changed)));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(w.UrlLabel, &leave);
  QVERIFY(!w.UrlLabel->font().underline());
  // Leaving must restore the picture exactly, not just the font's flag.
  QCOMPARE(w.UrlLabel->grab().toImage(), plain);
}

// A marked line and an unmarked one look plainly different on the list,
// plain, selected or on air, under the built-in skin and each shipped one.
void TestScheduleUnit::checkBoxesSeenUnderEverySkin_data() {
  // The rows come from the skin directory at run time, so a skin added there is tested without a
  // change here.
  QTest::addColumn<QString>("skin");
  for (const QString& name : skory::SkinLibrary::available(QStringLiteral(SKINS_DIR)))
    QTest::newRow(qPrintable(name)) << name;
}

void TestScheduleUnit::checkBoxesSeenUnderEverySkin() {
  QFETCH(QString, skin);
  // Applied before the window is built, so that the window is created under the skin being tested.
  skory::applyToProgram(skory::SkinLibrary::load(QStringLiteral(SKINS_DIR), skin, 0, 0));
  TRamowkaForma w(week(), {}, at(kWednesday2115));
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  QListWidget* list = w.RamowkaCheckListBox;
  // Sets the box of one line and counts the pixels that stand out in the line's leftmost 20
  // columns. The background is taken near the right end of the same line, so a selected line is
  // compared with its own highlight and not with the list's plain colour.
  const auto box = [&](int row, Qt::CheckState state) {
    list->item(row)->setCheckState(state);
    const QImage image = list->viewport()->grab().toImage();
    const QRect line = list->visualItemRect(list->item(row));
    const QColor background = image.pixelColor(line.right() - 2, line.center().y());
    return standingOut(image, QRect(line.left(), line.top(), 20, line.height()), background);
  };
  // The day to open, the line to select, and the line whose box is measured.
  struct Line {
    int day, current, row;
    const char* what;
  };
  for (const Line& l : {Line{3, 1, 1, "on air"}, Line{3, 0, 0, "selected"}, Line{5, 0, 1, "plain"}}) {
    w.DzienSpeedButtonClick(l.day);
    list->setCurrentRow(l.current);
    const int unmarked = box(l.row, Qt::Unchecked);
    const int marked = box(l.row, Qt::Checked);
    // The empty box must be visible by itself, or an unmarked line would not look as if it could
    // be marked.
    QVERIFY2(unmarked >= 30,
             qPrintable(QStringLiteral("%1: the empty box unseen (%2)").arg(l.what).arg(unmarked)));
    // The mark must at least double the count: an empty box of 44 pixels, the outline of a 12 x 12
    // square, needs 88 when marked.
    QVERIFY2(marked >= 2 * unmarked,
             qPrintable(QStringLiteral("%1: marked %2, unmarked %3").arg(l.what).arg(marked).arg(unmarked)));
  }
}

QTEST_MAIN(TestScheduleUnit)
#include "tst_scheduleunit.moc"
