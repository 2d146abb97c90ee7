// The feed watcher fetching from a real HTTP server on loopback.

#include "core/rejestr.h"
#include "feeds/feedwatcher.h"
#include "platform/pobieracz/downloader.h"
#include "tinyhttpserver.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kKlucz = QStringLiteral("EterofonFeedFetchTest");

QByteArray item(const QByteArray& guid) {
  return "<item><title>Odcinek " + guid + "</title><link>http://127.0.0.1/" + guid +
         "</link><description>&lt;p&gt;</description><guid isPermaLink=\"false\">" + guid +
         "</guid></item>\n";
}

}  // namespace

class TestFeedFetch : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  TinyHttpServer m_server;
  bool m_playing = false;

  FeedWatcher* watcher() {
    FeedTexts texts{kKlucz, QStringLiteral("Eterofon-test"),
                    QString::fromLatin1(m_server.url("/podcast.xml")),
                    m_dir.filePath(QStringLiteral("brak.mp3"))};
    return new FeedWatcher(
        texts, [this] { return m_playing; }, this);
  }

private Q_SLOTS:
  void init() {
    Downloader::setPace({});
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
    ZapiszLiczbe(kKlucz, QStringLiteral("RssGuid"), 0);
  }

  // A tick while the fetch runs starts none; the answer is announced once.
  void oneFetchAtATime() {
    TinyHttpServer::Route route = TinyHttpServer::page(200, "<rss>" + item("41") + "</rss>");
    route.delayMs = 200;
    m_server.route("/podcast.xml", route);
    FeedWatcher* w = watcher();
    QSignalSpy notices(w, &FeedWatcher::PokazNowaAudycje);
    w->RssTimerTimer();
    w->RssTimerTimer();
    QVERIFY(w->fetching());
    QTRY_COMPARE(notices.count(), 1);
    QTRY_VERIFY(!w->fetching());
    QCOMPARE(m_server.count("/podcast.xml"), 1);
    QCOMPARE(notices.at(0).at(1).toString(), QStringLiteral("Odcinek 41"));
    QCOMPARE(m_server.requests().last().headers.value("user-agent"), QByteArray("Eterofon-test"));

    w->RssTimerTimer();
    QTRY_VERIFY(!w->fetching());
    QCOMPARE(m_server.count("/podcast.xml"), 2);
    QCOMPARE(notices.count(), 1);
  }

  // A feed far above 1 MiB still gives its first item; only what lies
  // beyond the cap is dropped.
  void largeFeedKeepsItsStart_data() {
    QTest::addColumn<int>("paddingBefore");
    QTest::addColumn<bool>("announced");
    QTest::newRow("item first, 10 MiB after") << 0 << true;
    QTest::newRow("item after 2 MiB") << 2 * 1024 * 1024 << true;
    QTest::newRow("item beyond the cap") << int(FeedWatcher::maxFeedBytes) << false;
  }
  void largeFeedKeepsItsStart() {
    QFETCH(int, paddingBefore);
    QFETCH(bool, announced);
    const QByteArray comment = "<!-- " + QByteArray(1024 * 1024, 'x') + " -->\n";
    QByteArray body = "<rss>" + QByteArray(paddingBefore, ' ') + item("42");
    for (int i = 0; i < 10; ++i)
      body += comment;
    body += "</rss>";
    m_server.route("/podcast.xml", TinyHttpServer::page(200, body));
    FeedWatcher* w = watcher();
    QSignalSpy notices(w, &FeedWatcher::PokazNowaAudycje);
    w->RssTimerTimer();
    QTRY_VERIFY_WITH_TIMEOUT(!w->fetching(), 20000);
    QCOMPARE(notices.count(), announced ? 1 : 0);
  }

  // A server that sends a byte now and then would keep the fetch, and so
  // every later notice, waiting for hours: the fetch ends quietly at its
  // deadline and the next tick fetches again.
  void tricklingFeedEndsAtTheDeadline() {
    Downloader::setPace({1000, FeedWatcher::maxFeedBytes});  // the cap: 2 s in all
    TinyHttpServer::Route slow = TinyHttpServer::page(200, "<rss>" + item("43") + QByteArray(100000, ' '));
    slow.trickleMs = 200;
    slow.trickleBodyOnly = true;
    m_server.route("/podcast.xml", slow);
    const int before = m_server.count("/podcast.xml");
    FeedWatcher* w = watcher();
    QSignalSpy notices(w, &FeedWatcher::PokazNowaAudycje);
    w->RssTimerTimer();
    QTRY_VERIFY_WITH_TIMEOUT(!w->fetching(), 15000);
    QCOMPARE(notices.count(), 0);
    m_server.route("/podcast.xml", TinyHttpServer::page(200, "<rss>" + item("43") + "</rss>"));
    w->RssTimerTimer();
    QTRY_COMPARE(notices.count(), 1);
    QCOMPARE(m_server.count("/podcast.xml"), before + 2);
  }

  void failedFetchIsQuiet() {
    m_server.route("/podcast.xml", TinyHttpServer::page(200, QByteArray()));
    FeedWatcher* w = watcher();
    QSignalSpy notices(w, &FeedWatcher::PokazNowaAudycje);
    w->RssTimerTimer();
    QTRY_VERIFY(!w->fetching());
    QCOMPARE(notices.count(), 0);
  }
};

QTEST_GUILESS_MAIN(TestFeedFetch)
#include "tst_feedfetch.moc"
