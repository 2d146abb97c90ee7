// The schedule model, now and next, the live reminders and the scheduled
// start, each against a fixed clock.
#include "schedule/harmonogram.h"
#include "schedule/teraz.h"
#include "schedule/timeofday.h"
#include "schedule/wczytajramowke.h"
#include "scheduledoc.h"

#include <QRandomGenerator>
#include <QTest>

using scheduledoc::document;
using scheduledoc::week;
using Outcome = ScheduleParse::Outcome;

namespace {

// Equals the version that scheduledoc::document() writes by default; with any other value parse()
// would report VersionMismatch and the days would stay empty.
const QString kVersion = QStringLiteral("1.0");
// 14 December 2026 is a Monday.
const QDate kMonday(2026, 12, 14);

// Writes a day back in the compact form scheduledoc reads, so expected lists can be plain strings.
// Programme 0 means none and gets no "#".
QString render(const QList<TAudycja>& day) {
  QStringList out;
  for (const TAudycja& a : day) {
    out << a.Start + u'-' + a.Koniec + u' ' + a.Tytul +
               (a.Program ? u'#' + QString::number(a.Program) : QString());
  }
  return out.join(QStringLiteral("; "));
}

// For documents that are meant to be well-formed. A fixture that is not stops the whole run
// through qFatal(), so tests of broken input call WczytajRamowke() directly.
ScheduleParse parse(const QByteArray& doc, const QString& marks = {}) {
  std::optional<ScheduleParse> p = WczytajRamowke(doc, kVersion, marks);
  if (!p) {
    qFatal("not well-formed: %s", doc.constData());
  }
  return *p;
}

// Cuts at fixed positions: start in 0 to 7, finish in 9 to 16, title from 18. It therefore needs
// two-digit hours and seconds, and it does not split off a "#" programme.
TAudycja slotOf(const QString& line) {
  TAudycja a;
  a.Start = line.left(8);
  a.Koniec = line.mid(9, 8);
  a.Tytul = line.mid(18);
  return a;
}

// The format requires the milliseconds; a time written without them would give an invalid QTime.
QDateTime at(const QDate& date, const QString& time) {
  return QDateTime(date, QTime::fromString(time, QStringLiteral("HH:mm:ss.zzz")));
}

}  // namespace

// Most tests build a small week with scheduledoc, parse it and compare the rendered days. The
// clock is passed in as an argument, so nothing here waits for real time. Day 0 is Sunday, as in
// the document.
class TestSchedule : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void mondayIsBuilt_data();
  void mondayIsBuilt();
  void mergeMatchesTheRuleOnRandomWeeks();
  void programmesAndNumbers();
  void documentsThatStopThePart_data();
  void documentsThatStopThePart();
  void indentedDocumentKeepsItsDays();
  void notWellFormedKeepsNothing();
  void marksAndTheirValue();
  void nowAndNext_data();
  void nowAndNext();
  void reminders();
  void scheduledStart();
  void timesOfDay_data();
  void timesOfDay();
};

// Monday's list after the merge, the sort and the ends.
void TestSchedule::mondayIsBuilt_data() {
  QTest::addColumn<QString>("own");
  QTest::addColumn<QString>("everyDay");
  QTest::addColumn<QString>("expected");
  // A slot blocks the starts from its own start up to, but not including, its finish: 12:00 falls
  // inside 11:00 to 13:00 and is left out, 13:00 does not and is added.
  QTest::newRow("covered start left out, start at the finish added")
      << "11:00:00-13:00:00 Own"
      << "12:00:00-12:30:00 E1; 13:00:00-14:00:00 E2"
      << "11:00:00-13:00:00 Own; 13:00:00-14:00:00 E2";
  // With the finish before the start, no time lies between them, so only the equal start 23:00 is
  // blocked. E3 at 00:30 is added, sorts to the front, and then gets 23:00, the next start, as its
  // end.
  QTest::newRow("past midnight blocks only its own start")
      << "23:00:00-01:00:00 Night"
      << "23:00:00-23:10:00 E1; 23:30:00-23:40:00 E2; 00:30:00-00:40:00 E3"
      << "00:30:00-23:00:00 E3; 23:00:00-23:30:00 Night; 23:30:00-23:40:00 E2";
  // The first slot is already in the list when the second is checked, and its start blocks an
  // equal one.
  QTest::newRow("equal every-day starts: the first wins")
      << ""
      << "08:00:00-09:00:00 First; 08:00:00-08:30:00 Second"
      << "08:00:00-09:00:00 First";
  // Own slots are never checked against each other, so A and B both stay. A then ends at B's
  // start, which leaves it with no length.
  QTest::newRow("one every-day slot against two own slots")
      << "10:00:00-11:00:00 A; 10:00:00-10:30:00 B"
      << "10:00:00-10:15:00 E; 12:00:00-13:00:00 F"
      << "10:00:00-10:00:00 A; 10:00:00-12:00:00 B; 12:00:00-13:00:00 F";
  // Every-day slots are also checked against those added before them: E2 starts inside E1, E3
  // exactly at its finish.
  QTest::newRow("every-day slots block each other")
      << ""
      << "06:00:00-08:00:00 E1; 07:00:00-07:30:00 E2; 08:00:00-09:00:00 E3"
      << "06:00:00-08:00:00 E1; 08:00:00-09:00:00 E3";
  QTest::newRow("an added every-day slot keeps its programme") << ""
                                                               << "20:00:00-21:00:00 Live#5"
                                                               << "20:00:00-21:00:00 Live#5";
  // Starts are compared as text, and "9" sorts after "1", so 9:00:00 comes after 10:00:00. TenToo
  // therefore ends at an earlier time than it starts.
  QTest::newRow("text order, not time order; equal starts keep document order")
      << "9:00:00-9:30:00 Nine; 10:00:00-11:00:00 Ten; 10:00:00-10:30:00 TenToo"
      << ""
      << "10:00:00-10:00:00 Ten; 10:00:00-9:00:00 TenToo; 9:00:00-9:30:00 Nine";
  // This needs a stable sort: B and D, then A, C and E, each group in the order of the document.
  QTest::newRow("interleaved equal starts keep document order")
      << "10:00:00-10:10:00 A; 09:00:00-09:10:00 B; 10:00:00-10:20:00 C; 09:00:00-09:20:00 D; "
         "10:00:00-10:30:00 E"
      << ""
      << "09:00:00-09:00:00 B; 09:00:00-10:00:00 D; 10:00:00-10:00:00 A; 10:00:00-10:00:00 C; "
         "10:00:00-10:30:00 E";
  QTest::newRow("ends become the next start, the last keeps its own")
      << "12:00:00-23:59:59 C; 06:00:00-07:00:00 A; 09:00:00-10:00:00 B"
      << ""
      << "06:00:00-09:00:00 A; 09:00:00-12:00:00 B; 12:00:00-23:59:59 C";
  // Without a finish even an equal start does not block, unlike in the row with two own slots.
  QTest::newRow("a slot without a finish blocks nothing") << "10:00:00- Open"
                                                          << "10:00:00-11:00:00 E"
                                                          << "10:00:00-10:00:00 Open; 10:00:00-11:00:00 E";
}

void TestSchedule::mondayIsBuilt() {
  QFETCH(QString, own);
  QFETCH(QString, everyDay);
  QFETCH(QString, expected);
  const ScheduleParse p = parse(week(own, everyDay));
  QCOMPARE(p.outcome, Outcome::Complete);
  QCOMPARE(render(p.model.Ramowka.Dni[1].Audycje), expected);
  // Every day gets the every-day slots: Sunday has no own ones.
  const QString sunday = render(parse(week({}, everyDay)).model.Ramowka.Dni[0].Audycje);
  // Sunday must match a week with no Monday slots at all, so Monday's own slots affect only
  // Monday's merge.
  QCOMPARE(render(p.model.Ramowka.Dni[0].Audycje), sunday);
}

// The merge rule written plainly, quadratic, against the parse on random
// weeks of whole minutes (many collisions, slots past midnight).
void TestSchedule::mergeMatchesTheRuleOnRandomWeeks() {
  // The fixed seed gives the same weeks on each run, so a failure can be repeated.
  QRandomGenerator random(20261215);
  const auto time = [&random] {
    // Whole minutes from 00:00:00 to 23:59:00. Start and finish are drawn independently, so a
    // finish before its start is common.
    return QTime(0, 0).addSecs(60 * random.bounded(24 * 60)).toString(QStringLiteral("HH:mm:ss"));
  };
  for (int round = 0; round < 40; ++round) {
    QStringList own;
    QStringList everyDay;
    for (int i = random.bounded(12); i > 0; --i) {
      own << time() + u'-' + time() + QStringLiteral(" O%1").arg(i);
    }
    for (int i = random.bounded(12); i > 0; --i) {
      everyDay << time() + u'-' + time() + QStringLiteral(" E%1").arg(i);
    }
    QList<TAudycja> expected;
    for (const QString& s : own) {
      expected << slotOf(s);
    }
    // The list grows inside this loop, so each every-day slot is checked against the own slots and
    // against the every-day ones already added.
    for (const QString& s : everyDay) {
      const int e = *parseTimeOfDay(s.left(8));
      bool left = false;
      for (const TAudycja& k : expected) {
        const int ks = *parseTimeOfDay(k.Start);
        const int kf = *parseTimeOfDay(k.Koniec);
        // The equal start is tested separately because the range is empty when the finish is not
        // after the start: for 23:00 to 01:00 only 23:00 itself is blocked.
        left = left || e == ks || (ks <= e && e < kf);
      }
      if (!left) {
        expected << slotOf(s);
      }
    }
    SortujDzien(expected);
    // Ends are replaced only after the merge, which has to compare the finishes from the document.
    // The last slot keeps its own, and an empty day skips the loop.
    for (qsizetype i = 0; i + 1 < expected.size(); ++i) {
      expected[i].Koniec = expected[i + 1].Start;
    }
    const ScheduleParse p = parse(week(own.join(u';'), everyDay.join(u';')));
    QCOMPARE(render(p.model.Ramowka.Dni[1].Audycje), render(expected));
  }
}

// Programme numbers keep their low byte: 257 becomes 1 and 300 becomes 44. A slot with programme 0
// looks the same as one without a programme.
void TestSchedule::programmesAndNumbers() {
  const QString programs = QStringLiteral(
      "<programs><program id=\"257\"><name>N</name><description>D</description><author>A</author>"
      "<link>http://x/</link><ned>T</ned><live>anything</live></program>"
      "<program id=\"0\"/></programs>");
  const ScheduleParse p =
      parse(document({"10:00:00-11:00:00 Zero#0; 11:00:00-12:00:00 None; 12:00:00-13:00:00 Big#300",
                      {},
                      {},
                      {},
                      {},
                      {},
                      {},
                      {}},
                     programs));
  QCOMPARE(p.outcome, Outcome::Complete);
  QCOMPARE(p.model.Programy.Kanaly.size(), 2);
  const TKanal& k = p.model.Programy.Kanaly[0];
  QCOMPARE(k.Id, 1);
  // The presence of the live element is what counts, not its text.
  QVERIFY(k.NaZywo);
  QCOMPARE(QStringList({k.Nazwa, k.Opis, k.Autor, k.Link, k.Ned}),
           QStringList({"N", "D", "A", "http://x/", "T"}));
  QVERIFY(!p.model.Programy.Kanaly[1].NaZywo);
  QCOMPARE(render(p.model.Ramowka.Dni[0].Audycje),
           "10:00:00-11:00:00 Zero; 11:00:00-12:00:00 None; 12:00:00-13:00:00 Big#44");
}

// What each kind of trouble leaves in the model.
void TestSchedule::documentsThatStopThePart_data() {
  QTest::addColumn<QByteArray>("doc");
  QTest::addColumn<int>("outcome");
  QTest::addColumn<int>("programmes");
  QTest::addColumn<QStringList>("days");
  const QString ok = QStringLiteral("10:00:00-11:00:00 A");
  // Seven days with one slot each and an empty every-day list, the eight entries a complete
  // schedule needs.
  const QStringList full{ok, ok, ok, ok, ok, ok, ok, {}};
  const QStringList none{{}, {}, {}, {}, {}, {}, {}};
  const QString a = QStringLiteral("10:00:00-11:00:00 A");
  // The programmes are still read when the version differs; only the days are left out.
  QTest::newRow("another version") << document(full, scheduledoc::defaultPrograms(), "2.0")
                                   << int(Outcome::VersionMismatch) << 3 << none;
  QTest::newRow("no version") << QByteArray("<r><programs/><schedule/></r>") << int(Outcome::VersionMismatch)
                              << 0 << none;
  // One day element short of eight leaves every day empty, even those that are present.
  QTest::newRow("seven children") << document(full.mid(0, 7)) << int(Outcome::Error) << 3 << none;
  QTest::newRow("no programs") << QByteArray("<r><schedule version=\"1.0\"/></r>") << int(Outcome::Error) << 0
                               << none;
  QTest::newRow("no schedule") << QByteArray("<r><programs><program id=\"1\"/></programs></r>")
                               << int(Outcome::Error) << 1 << none;
  // The second programme fails. The list already has all three entries, but the third is not
  // filled in and no day is read.
  QTest::newRow("programme id not a number")
      << document(full,
                  "<programs><program id=\"1\"><name>x</name></program><program id=\"x\"/>"
                  "<program id=\"3\"><name>y</name></program></programs>")
      << int(Outcome::Error) << 3 << none;
  // The "#" with nothing after it makes scheduledoc write an empty program element. The days
  // before it and the slot before it on the same day are kept; the rest of the week stays empty.
  QTest::newRow("empty program element in Wednesday's second slot")
      << document({ok, ok, ok, "09:00:00-10:00:00 W1; 10:00:00-11:00:00 W2#", ok, ok, ok, {}})
      << int(Outcome::Error) << 3 << QStringList{a, a, a, "09:00:00-10:00:00 W1", {}, {}, {}};
  // An element inside the title stops the reading at that slot, so Tuesday has nothing while
  // Sunday and Monday are complete.
  QTest::newRow("title split by markup on Tuesday")
      << document({ok, ok, "10:00:00-11:00:00 a<b/>c", ok, ok, ok, ok, {}}) << int(Outcome::Error) << 3
      << QStringList{a, a, {}, {}, {}, {}, {}};
  // The bad start is met while Sunday is being merged. Sunday keeps its own slot and the later
  // days stay empty, so the days are completed one after another.
  QTest::newRow("every-day start that is no time")
      << document({ok, ok, ok, ok, ok, ok, ok, "xx-11:00:00 E"}) << int(Outcome::Error) << 3
      << QStringList{a, {}, {}, {}, {}, {}, {}};
}

void TestSchedule::documentsThatStopThePart() {
  QFETCH(QByteArray, doc);
  QFETCH(int, outcome);
  QFETCH(int, programmes);
  QFETCH(QStringList, days);
  const ScheduleParse p = parse(doc);
  QCOMPARE(int(p.outcome), outcome);
  QCOMPARE(p.model.Programy.Kanaly.size(), programmes);
  for (int d = 0; d < 7; ++d) {
    QCOMPARE(render(p.model.Ramowka.Dni[d].Audycje), days.value(d));
  }
  // The entries after a failing programme are blank.
  if (programmes == 3 && QTest::currentDataTag() == QByteArray("programme id not a number")) {
    QCOMPARE(p.model.Programy.Kanaly[0].Nazwa, "x");
    // The document names this programme "y"; the blank shows that reading stopped at the one
    // before it.
    QCOMPARE(p.model.Programy.Kanaly[2].Nazwa, QString());
  }
}

void TestSchedule::indentedDocumentKeepsItsDays() {
  // Blanks between elements must not count as days or slots. These elements are called d and s
  // here, not day and slot as scheduledoc writes them, so they are recognised by their place.
  // There are eight d elements, with the slots in the second, Monday.
  const QByteArray doc =
      "<?xml version=\"1.0\"?>\n<ramowka>\n  <programs>\n    <program id=\"5\">\n      <name>R</name>\n"
      "      <live/>\n    </program>\n  </programs>\n  <schedule version=\"1.0\">\n"
      "    <d/>\n    <d>\n      <s>\n        <start>20:00:00</start>\n        <finish>21:00:00</finish>\n"
      "        <title><![CDATA[Rock & <roll>]]></title>\n        <program>5</program>\n      </s>\n"
      "      <s>\n        <start>21:00:00</start>\n        <finish>22:00:00</finish>\n"
      "        <title>\n  Jazz &amp; blues&#33;\r\n</title>\n      </s>\n    </d>\n"
      "    <d/>\n    <d/>\n    <d/>\n    <d/>\n    <d/>\n    <d/>\n  </schedule>\n</ramowka>\n"
      "<!-- end -->\n<?done?>\n";
  const ScheduleParse p = parse(doc);
  QCOMPARE(p.outcome, Outcome::Complete);
  // The title is not trimmed: its line break and indent stay. CDATA and the references are
  // resolved, and the XML rule for line ends turns \r\n into \n.
  QCOMPARE(render(p.model.Ramowka.Dni[1].Audycje),
           "20:00:00-21:00:00 Rock & <roll>#5; 21:00:00-22:00:00 \n  Jazz & blues!\n");
  QCOMPARE(p.model.Programy.Kanaly.size(), 1);
}

void TestSchedule::notWellFormedKeepsNothing() {
  QVERIFY(!WczytajRamowke("<r><programs></r>", kVersion, {}));
  QVERIFY(!WczytajRamowke("", kVersion, {}));
  QVERIFY(!WczytajRamowke("<html><body>502 Bad Gateway", kVersion, {}));
  const QByteArray doc = week("10:00:00-11:00:00 A");
  // The fault comes after a complete schedule, so the input has to be read to its very end before
  // anything is accepted.
  QVERIFY(!WczytajRamowke(doc + "junk", kVersion, {}));
  QVERIFY(!WczytajRamowke(doc + "<second/>", kVersion, {}));
  // XML does not allow "]]>" in plain text, so this title makes the document not well-formed.
  QVERIFY(!WczytajRamowke(week("10:00:00-11:00:00 A]]>B"), kVersion, {}));
  // A truncated good document too.
  QVERIFY(!WczytajRamowke(doc.left(doc.size() - 5), kVersion, {}));
}

void TestSchedule::marksAndTheirValue() {
  const QByteArray doc = document({"09:00:00-10:00:00 S9; 07:00:00-08:00:00 S7",
                                   "20:00:00-21:00:00 M20",
                                   {},
                                   "08:30:00-09:00:00 W; 20:00:00-21:00:00 W20",
                                   {},
                                   {},
                                   {},
                                   {}});
  // Each mark is a day number and a start, joined by a comma, with "|" between marks. The slots
  // are found by exactly this pair: on day 3 the 08:30 slot is marked and the 20:00 one is not.
  const QString marks = QStringLiteral("1,20:00:00|3,08:30:00");
  ScheduleParse p = parse(doc, marks);
  TRamowka& r = p.model.Ramowka;
  QVERIFY(r.Dni[1].Audycje[0].Zaznaczona);
  QVERIFY(r.Dni[3].Audycje[0].Zaznaczona);
  QVERIFY(!r.Dni[3].Audycje[1].Zaznaczona);
  QVERIFY(!r.Dni[0].Audycje[0].Zaznaczona);
  // Writing the marks back gives the text they were read from.
  QCOMPARE(buildHarmonogram(r), marks);
  QVERIFY(!parse(doc).model.Ramowka.Dni[1].Audycje[0].Zaznaczona);
  // Marks are written day by day in list order.
  r.Dni[0].Audycje[0].Zaznaczona = true;
  r.Dni[0].Audycje[1].Zaznaczona = true;
  // The document lists S9 before S7, but the day has been sorted, so entry 0 is the 07:00 slot and
  // is written first.
  QCOMPARE(buildHarmonogram(r), "0,07:00:00|0,09:00:00|1,20:00:00|3,08:30:00");
  QCOMPARE(buildHarmonogram(TRamowka{}), QString());
}

void TestSchedule::nowAndNext_data() {
  QTest::addColumn<QDateTime>("now");
  QTest::addColumn<QStringList>("row");  // now, its hint, next hour, next, its hint; empty: none
  // The visible title is cut to its first 21 characters plus "...", while the hint keeps it whole.
  // The 18:00 slot counts as running until 20:00 because its end was replaced by the next start.
  const QStringList monday8pm{"Osiemnasta", "18:00: Osiemnasta", " 20:00 ", "Dwudziesta z bardzo d...",
                              "20:00: Dwudziesta z bardzo długim tytułem"};
  QTest::newRow("19:59") << at(kMonday, "19:59:00.000") << monday8pm;
  // Milliseconds are dropped, and the second in which a slot starts still belongs to the one
  // before it: 20:00:00.900 counts as 20:00:00, and the change comes at 20:00:01.
  QTest::newRow("20:00:00 still the earlier") << at(kMonday, "20:00:00.900") << monday8pm;
  QTest::newRow("20:00:01 the next") << at(kMonday, "20:00:01.000")
                                     << QStringList{"Dwudziesta z bardzo d...",
                                                    "20:00: Dwudziesta z bardzo długim tytułem", " 22:00 ",
                                                    "Noc", "22:00: Noc"};
  QTest::newRow("last on Monday: Tuesday's first")
      << at(kMonday, "22:30:00.000")
      << QStringList{"Noc", "22:00: Noc", " 06:00 ", "Wtorek", "06:00: Wtorek"};
  // With no slot running there is no next one either, although the 18:00 slot is still ahead.
  QTest::newRow("before the first slot") << at(kMonday, "17:00:00.000") << QStringList{};
  QTest::newRow("after the last finish") << at(kMonday, "23:59:59.500") << QStringList{};
  // The day after Saturday, number 6, wraps round to Sunday, number 0.
  QTest::newRow("Saturday's last: Sunday's first")
      << at(kMonday.addDays(5), "23:00:00.000")
      << QStringList{"Sobota", "22:00: Sobota", " 07:00 ", "Niedziela", "07:00: Niedziela"};
  // Only the following day is looked at: Thursday is empty, and the search does not go on to
  // Saturday.
  QTest::newRow("next day empty: no next")
      << at(kMonday.addDays(2), "12:00:00.000") << QStringList{"Środa", "10:00: Środa", {}, {}, {}};
}

void TestSchedule::nowAndNext() {
  QFETCH(QDateTime, now);
  QFETCH(QStringList, row);
  const ScheduleParse p =
      parse(document({"07:00:00-08:00:00 Niedziela",
                      "18:00:00-19:00:00 Osiemnasta; 20:00:00-21:00:00 Dwudziesta z bardzo "
                      "długim tytułem; 22:00:00-23:00:00 Noc",
                      "06:00:00-07:00:00 Wtorek",
                      "10:00:00-23:00:00 Środa",
                      {},
                      {},
                      "22:00:00-23:59:59 Sobota",
                      {}}));
  const NowAndNext got = findNowAndNext(p.model.Ramowka, now);
  // Each marker shows with its labels: no next slot, no " hh:mm " marker.
  QCOMPARE(got.nowMarkerVisible, !row.isEmpty());
  // The check for an empty row comes first, because row[2] does not exist there.
  QCOMPARE(got.nextMarkerVisible, !row.isEmpty() && !row[2].isEmpty());
  const QStringList shown{got.nowTitle, got.nowHint, got.nextTime, got.nextTitle, got.nextHint};
  QCOMPARE(shown, row.isEmpty() ? QStringList(5, QString()) : row);
}

void TestSchedule::reminders() {
  // Monday: 00:00 live (first slot, never reminded), 18:00 music, 20:00 live #5,
  // 21:00 music, 22:00 live #7, 23:00 live #5.
  const ScheduleParse p = parse(week(
      "00:00:00-01:00:00 Start#5; 18:00:00-19:00:00 M#6; 20:00:00-21:00:00 Rozmowy#5; 21:00:00-22:00:00 M#6; "
      "22:00:00-23:00:00 Wieczór#7; 23:00:00-23:30:00 Again#5"));
  // The switch, then the lead time in seconds: 120 places the reminder for the 20:00 programme at
  // 19:58:00.
  const LiveReminders::Options on{true, 120};
  LiveReminders r;
  QVERIFY(!r.TerazTimerTimer(p.model, at(kMonday, "00:00:00.000"), false, on));
  // The milliseconds are dropped, so this is 19:57:59, still 121 seconds ahead.
  QVERIFY(!r.TerazTimerTimer(p.model, at(kMonday, "19:57:59.999"), false, on));
  // Neither this call nor the next, with the reminders switched off, may use up the reminder: the
  // same moment has to give it right afterwards.
  QVERIFY(!r.TerazTimerTimer(p.model, at(kMonday, "19:58:00.000"), true, on));
  QVERIFY(!r.TerazTimerTimer(p.model, at(kMonday, "19:58:00.000"), false, {false, 120}));
  const std::optional<Reminder> first = r.TerazTimerTimer(p.model, at(kMonday, "19:58:00.000"), false, on);
  QVERIFY(first);
  QCOMPARE((QStringList{first->time, first->name, first->description, first->presenter}),
           (QStringList{"20:00", "Rozmowy", "Zadzwoń!", "Zofia"}));
  // Held back while the window is open; once per programme afterwards.
  QVERIFY(!r.PrzypomnienieMozliwe());
  r.reminderClosed();
  // Still within the lead time, but programme 5 was the last one reminded of.
  QVERIFY(!r.TerazTimerTimer(p.model, at(kMonday, "19:59:00.000"), false, on));
  // 90 seconds ahead: a reminder is due anywhere within the lead time, not only at its first
  // second.
  QVERIFY(r.TerazTimerTimer(p.model, at(kMonday, "21:58:30.000"), false, on));
  r.reminderClosed();
  QCOMPARE(r.OstatniPrzypomnianyProgram(), 7);
  // Another programme came in between, so #5 is reminded of again; a small
  // lead time still counts whole seconds.
  QVERIFY(!r.TerazTimerTimer(p.model, at(kMonday, "22:59:49.999"), false, {true, 10}));
  QVERIFY(r.TerazTimerTimer(p.model, at(kMonday, "22:59:50.000"), false, {true, 10}));
  // An empty model gives nothing.
  LiveReminders fresh;
  QVERIFY(!fresh.TerazTimerTimer(ScheduleModel{}, at(kMonday, "19:58:00.000"), false, on));
}

void TestSchedule::scheduledStart() {
  const QString marks = QStringLiteral("1,20:00:00|3,08:30:00");
  ScheduledStart s;
  QVERIFY(!s.AudycjaTimerTimer(marks, at(kMonday, "19:59:59.900"), false));
  // A start held back by the third argument is not counted as done, so the next call within the
  // same second still starts.
  QVERIFY(!s.AudycjaTimerTimer(marks, at(kMonday, "20:00:00.100"), true));
  QVERIFY(s.AudycjaTimerTimer(marks, at(kMonday, "20:00:00.300"), false));
  // The timer can fire several times within one second, and a marked moment must start only once.
  QVERIFY(!s.AudycjaTimerTimer(marks, at(kMonday, "20:00:00.800"), false));
  QVERIFY(!s.AudycjaTimerTimer(marks, at(kMonday, "20:00:01.300"), false));
  // The time matches but the day does not: Tuesday is 2, and the marks name days 1 and 3.
  QVERIFY(!s.AudycjaTimerTimer(marks, at(kMonday.addDays(1), "20:00:00.000"), false));
  QVERIFY(s.AudycjaTimerTimer(marks, at(kMonday.addDays(2), "08:30:00.000"), false));
  // A mark carries no date, so it comes round each week, and last Monday's start must not block
  // this one.
  QVERIFY(s.AudycjaTimerTimer(marks, at(kMonday.addDays(7), "20:00:00.000"), false));
  QVERIFY(!s.AudycjaTimerTimer(QString(), at(kMonday, "20:00:00.000"), false));
  // Six days after Monday is Sunday, which is written as 0, and the milliseconds are cut off, not
  // rounded.
  QCOMPARE(momentKey(at(kMonday.addDays(6), "07:05:09.999")), "0,07:05:09");
}

void TestSchedule::timesOfDay_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("seconds");  // -1: not a time
  QTest::newRow("hh:mm:ss") << "20:00:00" << 72000;
  // A one-digit hour is accepted: 9 * 3600 + 5 * 60 + 1 = 32701.
  QTest::newRow("h:mm:ss") << "9:05:01" << 32701;
  QTest::newRow("hh:mm") << "23:59" << 86340;
  QTest::newRow("empty") << "" << -1;
  QTest::newRow("hour 24") << "24:00:00" << -1;
  QTest::newRow("minute 60") << "10:60:00" << -1;
  QTest::newRow("letters") << "aa:bb" << -1;
  QTest::newRow("three digits") << "100:00:00" << -1;
  // Seconds may be left out, but not after a colon that announces them.
  QTest::newRow("trailing colon") << "10:00:" << -1;
  QTest::newRow("four fields") << "10:00:00:00" << -1;
}

void TestSchedule::timesOfDay() {
  QFETCH(QString, text);
  QFETCH(int, seconds);
  // A valid time is never negative, so -1 can stand for no result.
  QCOMPARE(parseTimeOfDay(text).value_or(-1), seconds);
}

QTEST_GUILESS_MAIN(TestSchedule)
#include "tst_schedule.moc"
