// The autostart's work begun at launch: fetched and opened against real
// servers on loopback (the playlist on a web server, the stream from our ICY
// server), taken over by the player's first attempt, or given up without a
// sound. The blocking hand-overs run on a thread of their own, as on the
// connection thread, while the servers answer on this one.

#include "core/rejestr.h"
#include "icyserver.h"
#include "playback/headstart.h"
#include "playback/playbackcontroller.h"
#include "tinyhttpserver.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <future>

namespace {

QByteArray playlist(const QByteArray& streamUrl) {
  return "[playlist]\r\nNumberOfEntries=1\r\nFile1=" + streamUrl + "\r\nTitle1=Zefirada\r\n";
}

const QString kAgent = QStringLiteral("Eterofon 1.0.0.0 (+http://127.0.0.1/)");

// Waits, serving the event loop, for what runs on another thread.
template <typename T>
std::optional<T> await(std::future<T>& result, int ms = 15000) {
  if (!QTest::qWaitFor([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                       ms))
    return std::nullopt;
  return result.get();
}

}  // namespace

class TestHeadStart : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> m_dir;
  std::unique_ptr<TinyHttpServer> m_web;
  std::unique_ptr<IcyServer> m_icy;

  HeadStart::Plan plan(int delayMs = 0) const {
    HeadStart::Plan p;
    p.playlist = QString::fromLatin1(m_web->url("/lista.pls"));
    p.nazwaAgenta = QStringLiteral("Eterofon");
    p.net = playbackNetConfig(QStringLiteral("Eterofon"), kAgent, PlaybackTiming());
    p.phaseMs = 3000;
    p.notBefore = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
    return p;
  }

  QString streamAddress() const { return QString::fromLatin1(m_icy->url()); }

  PlaybackTexts texts() const {
    PlaybackTexts t;
    t.nazwaProgramu = QStringLiteral("Eterofon");
    t.kluczUstawien = QStringLiteral("Eterofon");
    t.adresListyOdtwarzania = QString::fromLatin1(m_web->url("/lista.pls"));
    t.adresSerwisu = QString::fromLatin1(m_web->url("/serwis/"));
    t.nazwaAgenta = QStringLiteral("Eterofon");
    t.agentSieciowy = kAgent;
    t.napisDomyslny = QStringLiteral("Eterofon 1.0.0.0");
    t.wersja = QStringLiteral("1.0.0.0");
    return t;
  }

private Q_SLOTS:
  void initTestCase() { qputenv("ETEROFON_AUDIO_SINK", "null"); }

  void init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QDir(m_dir->path()).mkpath("config");
    qputenv("XDG_CONFIG_HOME", m_dir->filePath("config").toUtf8());
    ZapiszLiczbe("Eterofon", "BuforOdczytu", 1000);
    m_web = std::make_unique<TinyHttpServer>();
    m_icy = std::make_unique<IcyServer>(qEnvironmentVariable("ETEROFON_SOURCE_DIR") +
                                        "/tests/data/playback/tone.mp3");
    m_web->route("/lista.pls", TinyHttpServer::page(200, playlist(m_icy->url())));
  }

  void cleanup() {
    m_icy.reset();
    m_web.reset();
    m_dir.reset();
  }

  // What the first attempt would fetch and open is handed over, opened and
  // not playing; what it would not (another playlist, another address,
  // other network settings) is refused at once, so it does its own.
  void handsOverWhatMatches() {
    auto engine = std::make_shared<audio::Engine>();
    HeadStart head(engine, plan());
    QCOMPARE(head.takeEngine(), engine);

    auto other = std::async(std::launch::async,
                            [&] { return head.playlist(QStringLiteral("http://127.0.0.1:1/inna.pls")); });
    const auto refusedText = await(other);
    QVERIFY(refusedText && !*refusedText);

    auto text = std::async(std::launch::async, [&] { return head.playlist(plan().playlist); });
    const auto fetched = await(text);
    QVERIFY(fetched && *fetched);
    QCOMPARE(**fetched, playlist(m_icy->url()));

    audio::NetConfig otherNet = plan().net;
    otherNet.bufferMs += 1000;
    auto refused = std::async(std::launch::async, [&] { return head.stream(streamAddress(), otherNet); });
    QCOMPARE(await(refused), std::optional<audio::StreamHandle>(0));
    auto elsewhere = std::async(std::launch::async, [&] {
      return head.stream(streamAddress() + QStringLiteral("/inny"), plan().net);
    });
    QCOMPARE(await(elsewhere), std::optional<audio::StreamHandle>(0));

    auto opened = std::async(std::launch::async, [&] { return head.stream(streamAddress(), plan().net); });
    const auto stream = await(opened);
    QVERIFY(stream && *stream != 0);
    QVERIFY(engine->bufferFill(*stream).end > 0);
    QVERIFY(!engine->isPlaying(*stream));
    // Taken once: a second attempt opens its own.
    auto again = std::async(std::launch::async, [&] { return head.stream(streamAddress(), plan().net); });
    QCOMPARE(await(again), std::optional<audio::StreamHandle>(0));
    QCOMPARE(m_web->count("/lista.pls"), 1);
    QCOMPARE(m_icy->connections(), 1);
    engine->free(*stream);
  }

  // Nothing goes out before the start delay, unless an attempt asks first.
  void waitsForTheDelayUnlessAsked() {
    auto engine = std::make_shared<audio::Engine>();
    HeadStart head(engine, plan(60000));
    QTest::qWait(300);
    QCOMPARE(m_web->count("/lista.pls"), 0);
    auto text = std::async(std::launch::async, [&] { return head.playlist(plan().playlist); });
    const auto fetched = await(text);
    QVERIFY(fetched && *fetched);
    QCOMPARE(m_web->count("/lista.pls"), 1);
  }

  // Cancelled before the attempt takes the stream: every wait ends with
  // nothing, so the attempt does its own work.
  void cancelledGivesUpEverything() {
    auto engine = std::make_shared<audio::Engine>();
    HeadStart head(engine, plan());
    QVERIFY(QTest::qWaitFor([&] { return m_icy->connections() == 1; }, 10000));
    head.cancel();
    auto after = std::async(std::launch::async, [&] { return head.stream(streamAddress(), plan().net); });
    QCOMPARE(await(after), std::optional<audio::StreamHandle>(0));
    auto text = std::async(std::launch::async, [&] { return head.playlist(plan().playlist); });
    const auto cancelledText = await(text);
    QVERIFY(cancelledText && !*cancelledText);
  }

  // The player's first start takes the head start's playlist and stream:
  // the same texts as any first start, one request for each, and sound.
  void playerTakesItOver() {
    auto head = std::make_shared<HeadStart>(std::make_shared<audio::Engine>(), plan());
    PlaybackController player(head, texts());
    player.setConnectivityCheck([] { return true; });
    QStringList shown;
    connect(&player, &PlaybackController::trayHint, this, [&](const QString& t) { shown.append(t); });
    player.PrzelaczOdtwarzanie();
    QVERIFY(QTest::qWaitFor([&] { return player.Odtwarzanie(); }, 15000));
    QVERIFY2(shown.value(0) == QStringLiteral("Eterofon [pobieram informacje o strumieniu...]"),
             qPrintable(shown.join(QStringLiteral(" | "))));
    QVERIFY(shown.value(1).startsWith(QStringLiteral("Eterofon [buforowanie: ")));
    QVERIFY(player.engine().isPlaying(player.KanalStrumienia()));
    QCOMPARE(m_web->count("/lista.pls"), 1);
    QCOMPARE(m_icy->connections(), 1);
    player.shutdown();
  }

  // A stream server that accepts and never answers: the head start's
  // opening was the attempt's one, so its failure shows when that opening
  // gives up, and no second opening makes the listener wait twice as long.
  void failedOpeningIsTheAttempts() {
    PlaybackTiming timing;
    timing.noDataMs = 1500;
    timing.phaseMs = 2000;
    HeadStart::Plan p = plan();
    p.net = playbackNetConfig(QStringLiteral("Eterofon"), kAgent, timing);
    m_icy->setMode(IcyServer::Mode::Silent);
    auto head = std::make_shared<HeadStart>(std::make_shared<audio::Engine>(), p);
    PlaybackController player(head, texts());
    player.setTiming(timing);
    player.setConnectivityCheck([] { return true; });
    QStringList balloons;
    connect(&player, &PlaybackController::balloon, this, [&](const QString& t, bool) { balloons.append(t); });
    player.PrzelaczOdtwarzanie();
    QVERIFY(QTest::qWaitFor([&] { return !balloons.isEmpty(); }, 15000));
    QCOMPARE(balloons, QStringList{PlaybackController::failureText(int(audio::Error::Timeout))});
    QCOMPARE(m_icy->connections(), 1);
    QVERIFY(!player.WatekPolaczenia());
    player.shutdown();
  }

  // A playlist server that accepts and never answers: the playlist fetched
  // at launch was the attempt's download, so the attempt goes on to the
  // fallback when it gives up instead of asking a second time.
  void unreachablePlaylistIsTheAttempts() {
    PlaybackTiming timing;
    timing.phaseMs = 1500;
    TinyHttpServer::Route silent;
    silent.silent = true;
    m_web->route("/lista.pls", silent);
    HeadStart::Plan p = plan();
    p.phaseMs = timing.phaseMs;
    auto head = std::make_shared<HeadStart>(std::make_shared<audio::Engine>(), p);
    PlaybackController player(head, texts());
    player.setTiming(timing);
    player.setConnectivityCheck([] { return true; });
    QStringList hints;
    connect(&player, &PlaybackController::trayHint, this, [&](const QString& t) { hints.append(t); });
    player.PrzelaczOdtwarzanie();
    QVERIFY(QTest::qWaitFor([&] { return !player.WatekPolaczenia(); }, 15000));
    QVERIFY(hints.contains(QStringLiteral("Eterofon [uruchamiam w trybie awaryjnym...]")));
    QCOMPARE(m_web->count("/lista.pls"), 1);
    player.shutdown();
  }

  // A first start that does not get going (no internet) gives the head
  // start up: its stream is freed and nothing plays.
  void refusedStartGivesItUp() {
    auto engine = std::make_shared<audio::Engine>();
    auto head = std::make_shared<HeadStart>(engine, plan());
    PlaybackController player(head, texts());
    player.setConnectivityCheck([] { return false; });
    QVERIFY(QTest::qWaitFor([&] { return m_icy->connections() == 1; }, 10000));
    player.PrzelaczOdtwarzanie();
    QVERIFY(!player.WatekPolaczenia());
    auto after = std::async(std::launch::async, [&] { return head->stream(streamAddress(), plan().net); });
    QCOMPARE(await(after), std::optional<audio::StreamHandle>(0));
    QVERIFY(!player.Odtwarzanie());
    player.shutdown();
  }
};

QTEST_GUILESS_MAIN(TestHeadStart)
#include "tst_headstart.moc"
