// The schedule refresh against a real HTTP server of ours: what each answer
// does to the cached file, the model and the schedule command.
#include "platform/pobieracz/downloader.h"
#include "schedule/odswiezanie.h"
#include "scheduledoc.h"
#include "tinyhttpserver.h"

#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray kGood = scheduledoc::week("20:00:00-21:00:00 Wieczór#5");

// A file that cannot be opened gives the same empty array as an empty file, so a comparison with
// kGood fails in both cases instead of stopping the test.
QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Member order matters: refresh is initialised from server.url() and cache, so it stands after
// them, and it is destroyed first, while the server and the directory still exist. The lambda
// holds this and reads marks when called, so a test can set marks after construction, but the
// Fixture must stay at one address.
struct Fixture {
  TinyHttpServer server;
  QTemporaryDir dir;
  QString cache = dir.filePath(QStringLiteral("eterion_ramowka.xml"));
  QString marks;
  ScheduleRefresh refresh{{QUrl(QString::fromLatin1(server.url("/ramowka.xml"))), QStringLiteral("Agent/1"),
                           cache, QStringLiteral("1.0"), [this] { return marks; }}};

  // One tick and the end of its cycle.
  bool tick() {
    // wait() counts only emissions that come after it is entered, so a tick succeeds only if
    // refreshed arrives through the event loop, not from inside XmlTimerTimer(). False means that
    // no cycle ended within 10 s.
    QSignalSpy done(&refresh, &ScheduleRefresh::refreshed);
    refresh.XmlTimerTimer();
    return done.wait(10000);
  }
  int mondaySlots() const { return refresh.model().Ramowka.Dni[1].Audycje.size(); }
};

}  // namespace

// Most tests build their own Fixture, so each starts with an empty cache directory and its own
// server. Within a test the order of ticks is the scenario: a first good answer fills the cache
// and the model, and a later route shows what a different answer leaves of them.
class TestScheduleRefresh : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void goodDocumentIsCachedAndRead();
  void failedDownloadFallsBackOnTheCache();
  void errorPageInPlaceOfTheDocument();
  void oversizedAnswerLeavesTheCache();
  void anotherVersionStillEnables();
  void noServerNoCacheStaysDisabled();
  void noSecondDownloadWhileOneRuns();
  void tricklingServerEndsAtTheDeadline();
};

void TestScheduleRefresh::goodDocumentIsCachedAndRead() {
  Fixture f;
  // The mark names day 1 and the start 20:00:00, which is the one slot of kGood, so that slot must
  // come out with Zaznaczona set. It is set before the tick because the marks are fetched through
  // the callback.
  f.marks = QStringLiteral("1,20:00:00");
  f.server.route("/ramowka.xml", TinyHttpServer::page(200, kGood));
  QSignalSpy enabled(&f.refresh, &ScheduleRefresh::availableChanged);
  QVERIFY(f.tick());
  QVERIFY(f.refresh.available());
  QCOMPARE(fileBytes(f.cache), kGood);
  QCOMPARE(f.mondaySlots(), 1);
  QVERIFY(f.refresh.model().Ramowka.Dni[1].Audycje[0].Zaznaczona);
  QCOMPARE(f.server.requests().value(0).headers.value("user-agent"), "Agent/1");
  // The command starts disabled, so the first tick reports only the change to true. The second
  // tick adds two signals, false at its start and true at its end, which makes three.
  QCOMPARE(enabled.count(), 1);
  // The command goes off at every tick and comes back with the answer.
  QVERIFY(f.tick());
  QCOMPARE(enabled.count(), 3);
  QCOMPARE(enabled.at(1).at(0).toBool(), false);
  QVERIFY(f.refresh.available());
}

void TestScheduleRefresh::failedDownloadFallsBackOnTheCache() {
  Fixture f;
  f.server.route("/ramowka.xml", TinyHttpServer::page(200, kGood));
  QVERIFY(f.tick());
  // The body of a 503 must not reach the cache file. The cycle reads the earlier copy again, so
  // the command comes back with the same single slot.
  f.server.route("/ramowka.xml", TinyHttpServer::page(503, "<html>busy</html>"));
  QVERIFY(f.tick());
  QVERIFY(f.refresh.available());
  QCOMPARE(fileBytes(f.cache), kGood);
  QCOMPARE(f.mondaySlots(), 1);
}

void TestScheduleRefresh::errorPageInPlaceOfTheDocument() {
  Fixture f;
  f.server.route("/ramowka.xml", TinyHttpServer::page(200, kGood));
  QVERIFY(f.tick());
  // With status 200 the download itself succeeds, so this does not end like the 503 case: the text
  // cannot be read as a schedule and the command stays off.
  f.server.route("/ramowka.xml", TinyHttpServer::page(200, "<html><body>Przerwa techniczna"));
  QVERIFY(f.tick());
  QVERIFY(!f.refresh.available());
  QCOMPARE(f.mondaySlots(), 1);  // the last good model stays in use
  // A corrected document later is read in full.
  f.server.route("/ramowka.xml",
                 TinyHttpServer::page(200, scheduledoc::week("10:00:00-11:00:00 A; 12:00:00-13:00:00 B")));
  QVERIFY(f.tick());
  QVERIFY(f.refresh.available());
  QCOMPARE(f.mondaySlots(), 2);
}

void TestScheduleRefresh::oversizedAnswerLeavesTheCache() {
  Fixture f;
  f.server.route("/ramowka.xml", TinyHttpServer::page(200, kGood));
  QVERIFY(f.tick());
  QByteArray huge = kGood;
  // The spaces go in front of the root element, where XML allows them, so size is the only reason
  // to refuse the document. It is longer than the limit by the length of kGood.
  huge.insert(huge.indexOf("<schedule"), QByteArray(ScheduleRefresh::maxDocumentBytes, ' '));
  f.server.route("/ramowka.xml", TinyHttpServer::page(200, huge));
  QVERIFY(f.tick());
  QCOMPARE(fileBytes(f.cache), kGood);
  QVERIFY(f.refresh.available());
  // A planted cache file of that size is not read either.
  QFile planted(f.cache);
  QVERIFY(planted.open(QIODevice::WriteOnly));
  planted.write(huge);
  planted.close();
  // The 404 sends the cycle to the cache, which now holds the huge file. That file carries the
  // same single slot as the model already in use, so available() is what shows the refusal, not
  // the slot count.
  f.server.route("/ramowka.xml", TinyHttpServer::page(404, "nie ma"));
  QVERIFY(f.tick());
  QVERIFY(!f.refresh.available());
  QCOMPARE(f.mondaySlots(), 1);
}

void TestScheduleRefresh::anotherVersionStillEnables() {
  Fixture f;
  f.server.route("/ramowka.xml", TinyHttpServer::page(200, kGood));
  QVERIFY(f.tick());
  // The document says 2.0 while the Fixture was built with 1.0. The slot count drops from 1 to 0,
  // so the old slots do not survive, yet the three channels are there and the command is enabled.
  f.server.route(
      "/ramowka.xml",
      TinyHttpServer::page(200, scheduledoc::document({"10:00:00-11:00:00 A", {}, {}, {}, {}, {}, {}, {}},
                                                      scheduledoc::defaultPrograms(), "2.0")));
  QVERIFY(f.tick());
  QVERIFY(f.refresh.available());
  QCOMPARE(f.mondaySlots(), 0);
  QCOMPARE(f.refresh.model().Programy.Kanaly.size(), 3);
}

// Built without the Fixture, because that would start a server. The cycle must still end with
// refreshed when there is neither an answer nor a cache, and a failed download must not create the
// file.
void TestScheduleRefresh::noServerNoCacheStaysDisabled() {
  QTemporaryDir dir;
  ScheduleRefresh refresh({QUrl(QStringLiteral("http://127.0.0.1:9/ramowka.xml")),
                           QStringLiteral("A"),
                           dir.filePath(QStringLiteral("r.xml")),
                           QStringLiteral("1.0"),
                           {}});
  QSignalSpy done(&refresh, &ScheduleRefresh::refreshed);
  refresh.XmlTimerTimer();
  QVERIFY(done.wait(10000));
  QVERIFY(!refresh.available());
  QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("r.xml"))));
}

void TestScheduleRefresh::noSecondDownloadWhileOneRuns() {
  Fixture f;
  TinyHttpServer::Route slow = TinyHttpServer::page(200, kGood);
  slow.delayMs = 300;
  f.server.route("/ramowka.xml", slow);
  QSignalSpy done(&f.refresh, &ScheduleRefresh::refreshed);
  f.refresh.XmlTimerTimer();
  // Waits until the request has reached the server. The 300 ms delay then keeps the answer back,
  // so the second XmlTimerTimer() call falls inside the running download and must not cause
  // another request.
  QTRY_COMPARE(f.server.count("/ramowka.xml"), 1);
  QVERIFY(f.refresh.downloading());
  f.refresh.XmlTimerTimer();
  QVERIFY(done.wait(10000));
  QCOMPARE(done.count(), 1);
  QCOMPARE(f.server.count("/ramowka.xml"), 1);
  QVERIFY(f.refresh.available());
}

// A server that sends a byte now and then would keep the download, and so
// every later refresh, waiting for hours: the download ends at its deadline,
// the cycle ends as after any failed download, and the next tick downloads.
void TestScheduleRefresh::tricklingServerEndsAtTheDeadline() {
  Downloader::setPace({1000, ScheduleRefresh::maxDocumentBytes});  // the cap: 2 s in all
  // The pace is set through a static call and would outlast this test. The guard also runs when a
  // QVERIFY returns early, and since it is declared before f, the default comes back only after f
  // is gone.
  const auto restore = qScopeGuard([] { Downloader::setPace({}); });
  Fixture f;
  f.server.route("/ramowka.xml", TinyHttpServer::page(200, kGood));
  QVERIFY(f.tick());
  // At one byte every 200 ms the 100000 spaces alone would take 20000 s. Only the 2 s cap can end
  // this download within the 10 s that tick() waits.
  TinyHttpServer::Route slow = TinyHttpServer::page(200, kGood + QByteArray(100000, ' '));
  slow.trickleMs = 200;
  slow.trickleBodyOnly = true;
  f.server.route("/ramowka.xml", slow);
  QVERIFY(f.tick());
  // A download still marked as running would make the next tick skip its request. The partial body
  // must not replace the cached file either.
  QVERIFY(!f.refresh.downloading());
  QVERIFY(f.refresh.available());
  QCOMPARE(fileBytes(f.cache), kGood);
  f.server.route("/ramowka.xml",
                 TinyHttpServer::page(200, scheduledoc::week("10:00:00-11:00:00 A; 12:00:00-13:00:00 B")));
  QVERIFY(f.tick());
  // Three ticks make three requests, so the tick after the deadline did download, and the two
  // slots show that its answer was read.
  QCOMPARE(f.server.count("/ramowka.xml"), 3);
  QCOMPARE(f.mondaySlots(), 2);
}

// The refresh needs an event loop for its network traffic and signals, but no GUI.
QTEST_GUILESS_MAIN(TestScheduleRefresh)
#include "tst_odswiezanie.moc"
