// The engine against servers that misbehave on purpose, and against a caller
// that starts, stops, frees and quits at random moments.
#include "audiotesthelpers.h"
#include "platform/audio/engine.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

using audio::Engine;
using audio::Error;
using audio::StreamHandle;

Q_DECLARE_METATYPE(audio::Error)

namespace {

// Runs openUrl on a thread of its own, as the player does; the answer within
// `limitMs`, or nullopt when the call still blocks then.
struct Opened {
  StreamHandle handle = 0;
  Error error = Error::Ok;
};
std::optional<Opened> openWithin(Engine& engine, const QString& url, int limitMs) {
  auto result = std::async(std::launch::async, [&engine, url] {
    Opened o;
    o.handle = engine.openUrl(url);
    o.error = o.handle ? Error::Ok : engine.lastError();
    return o;
  });
  if (result.wait_for(std::chrono::milliseconds(limitMs)) != std::future_status::ready) {
    engine.release();  // ends the blocked call, so the future can be destroyed
    result.wait();
    return std::nullopt;
  }
  return result.get();
}

}  // namespace

class TestAudioHostile : public QObject {
  Q_OBJECT

  TestServerProcess m_server;

private Q_SLOTS:
  void initTestCase() {
    qputenv("ETEROFON_AUDIO_SINK", "null");
    QVERIFY2(m_server.start(), "eterofon-testserver did not start");
  }

  // A server that sends its head, or its first audio, a byte at a time never
  // leaves a gap long enough for the per-gap time-out; the whole opening is
  // bounded all the same.
  void tricklingServerTimesOut_data() {
    QTest::addColumn<QString>("scenario");
    QTest::newRow("response head") << "slowhead";
    QTest::newRow("first audio") << "slowaudio";
  }
  void tricklingServerTimesOut() {
    QFETCH(QString, scenario);
    Engine engine;
    QVERIFY(engine.init());
    audio::NetConfig config;
    config.timeoutMs = 2000;  // far longer than the 50 ms between two bytes
    config.openMs = 1500;
    engine.setNetConfig(config);
    const std::optional<Opened> opened = openWithin(engine, m_server.url(scenario), 20000);
    QVERIFY2(opened, "the opening never ended");
    QCOMPARE(opened->handle, StreamHandle{0});
    QCOMPARE(opened->error, Error::Timeout);
  }

  // An address from outside opens only over http or https: a redirect (or
  // an address) to a local file, standard input or a raw socket fails at
  // once, and so does an HLS playlist whose segment is a local file, whether
  // FFmpeg's client reads it or the playlist is probed from our own. HLS over
  // http still plays.
  void onlyWebAddresses_data() {
    QTest::addColumn<QString>("route");   // the server's scenario, given the target; empty: the target itself
    QTest::addColumn<QString>("target");  // LOCAL: the local MP3's file:// address, SERVER: the server
    QTest::addColumn<bool>("opens");
    QTest::addColumn<audio::Error>("error");  // Ok: any failure
    QTest::newRow("redirect to a local file") << "moved?to"
                                              << "LOCAL" << false << Error::FileOpen;
    QTest::newRow("redirect to standard input") << "moved?to"
                                                << "pipe:0" << false << Error::FileOpen;
    QTest::newRow("redirect to a raw socket") << "moved?to"
                                              << "tcp://127.0.0.1:9/" << false << Error::FileOpen;
    QTest::newRow("local file with a host") << ""
                                            << "file://localhost/etc/hostname" << false << Error::FileOpen;
    QTest::newRow("raw socket") << ""
                                << "tcp://127.0.0.1:9/" << false << Error::FileOpen;
    QTest::newRow("HLS segment on a local file") << "hls?segment"
                                                 << "LOCAL" << false << Error::Ok;
    QTest::newRow("probed HLS segment on a local file") << "hlsbare?segment"
                                                        << "LOCAL" << false << Error::Ok;
    QTest::newRow("HLS over http") << "hls?segment"
                                   << "SERVER/end.mp3" << true << Error::Ok;
  }
  void onlyWebAddresses() {
    QFETCH(QString, route);
    QFETCH(QString, target);
    QFETCH(bool, opens);
    QFETCH(audio::Error, error);
    const QString server = m_server.url(QString()).chopped(1);
    target.replace(QStringLiteral("SERVER"), server)
        .replace(QStringLiteral("LOCAL"), QUrl::fromLocalFile(qEnvironmentVariable("ETEROFON_SOURCE_DIR") +
                                                              QStringLiteral("/tests/data/playback/tone.mp3"))
                                              .toString());
    const QString address =
        route.isEmpty() ? target
                        : server + '/' + route + '=' + QString::fromLatin1(QUrl::toPercentEncoding(target));
    Engine engine;
    QVERIFY(engine.init());
    audio::NetConfig config;
    config.timeoutMs = 3000;
    config.openMs = 6000;
    engine.setNetConfig(config);
    const std::optional<Opened> opened = openWithin(engine, address, 20000);
    QVERIFY2(opened, "the opening never ended");
    QVERIFY2((opened->handle != 0) == opens, qPrintable(QString::number(int(opened->error))));
    if (!opens && error != Error::Ok)
      QCOMPARE(opened->error, error);
    if (opened->handle)
      engine.free(opened->handle);
  }

  // Neither the setting nor the server's icy-br makes the buffer unbounded
  // (nor does an icy-br beyond any integer overflow it).
  void bufferIsBounded() {
    Engine engine;
    QVERIFY(engine.init());
    audio::NetConfig config;
    config.bufferMs = 1000 * 1000 * 1000;
    engine.setNetConfig(config);
    const StreamHandle h = engine.openUrl(m_server.url(QStringLiteral("hugebr")));
    QVERIFY(h != 0);
    const audio::BufferFill fill = engine.bufferFill(h);
    QVERIFY2(fill.end > 0 && fill.end <= 8 * 1024 * 1024, qPrintable(QString::number(fill.end)));
    QCOMPARE(engine.state(h), audio::StreamState::Connecting);  // and the stream lives on
  }

  // The metadata callback runs on the stream's reader thread; when it ends
  // the engine there, the stream's last owner lets go on that very thread.
  void callbackEndsTheEngine() {
    auto engine = std::make_shared<Engine>();
    QVERIFY(engine->init());
    const StreamHandle h = engine->openUrl(m_server.url(QStringLiteral("titles")));
    QVERIFY(h != 0);
    auto called = std::make_shared<std::atomic<int>>(0);
    engine->setMetadataCallback(h, [engine = engine.get(), called] {
      if (called->fetch_add(1) == 0)
        engine->release();
    });
    QVERIFY(engine->play(h));
    QTRY_VERIFY_WITH_TIMEOUT(!engine->isInitialised(), 10000);
    QVERIFY(engine->init());  // and the engine is usable again
    QVERIFY(engine->openUrl(m_server.url(QStringLiteral("sine"))) != 0);
  }

  // https goes through FFmpeg's own client: it sends our User-Agent, sizes
  // the buffer by the setting, and trusts only a certificate it can check.
  void httpsThroughFfmpeg() {
    QTemporaryDir dir;
    const QString cert = dir.filePath("cert.pem");
    const QString key = dir.filePath("key.pem");
    QCOMPARE(QProcess::execute("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                                           "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                                           "subjectAltName=IP:127.0.0.1"}),
             0);
    TestServerProcess https;
    QVERIFY(https.start({"--tls", cert, "--key", key}));
    const QString url = https.url("agent", "https");

    Engine engine;
    QVERIFY(engine.init());
    audio::NetConfig config;
    config.userAgent = "Eterofon/1.0 (test; +http://127.0.0.1/)";
    config.bufferMs = 2000;
    engine.setNetConfig(config);
    QCOMPARE(engine.openUrl(url), StreamHandle{0});  // not signed by anyone the system trusts

    config.caFile = cert;
    engine.setNetConfig(config);
    const StreamHandle h = engine.openUrl(url);
    QVERIFY2(h != 0, qPrintable(QString::number(int(engine.lastError()))));
    QVERIFY2(engine.headers(h).contains("icy-name:" + config.userAgent),
             qPrintable(engine.headers(h).join(" | ")));
    QCOMPARE(engine.bufferFill(h).end, 2000 * 128000 / 8000);
    QVERIFY(engine.play(h));
    QTRY_VERIFY_WITH_TIMEOUT(engine.isPlaying(h), 10000);
  }

  // Starts, stops, frees and quits at random moments while streams open,
  // play and misbehave. A fault shows as a crash, a hang (the test's
  // time-out) or a sanitizer's report. ETEROFON_STRESS_SEED and
  // ETEROFON_STRESS_ROUNDS repeat or lengthen a run.
  void randomLifecycle() {
    const quint32 seed = qEnvironmentVariableIsSet("ETEROFON_STRESS_SEED")
                             ? quint32(qEnvironmentVariableIntValue("ETEROFON_STRESS_SEED"))
                             : QRandomGenerator::global()->generate();
    const int rounds = qEnvironmentVariableIsSet("ETEROFON_STRESS_ROUNDS")
                           ? qEnvironmentVariableIntValue("ETEROFON_STRESS_ROUNDS")
                           : 40;
    qInfo("seed %u, %d rounds", seed, rounds);
    QRandomGenerator random(seed);
    const QStringList scenarios = {"sine",   "icy",  "titles",  "stall", "slowhead",
                                   "silent", "drop", "garbage", "end"};
    auto engine = std::make_unique<Engine>();
    audio::NetConfig config;
    config.bufferMs = 500;
    config.timeoutMs = 1000;
    config.openMs = 2000;
    for (int round = 0; round < rounds; ++round) {
      if (!engine)
        engine = std::make_unique<Engine>();
      if (!engine->isInitialised()) {
        QVERIFY(engine->init());
        engine->setNetConfig(config);
      }
      const QString url = m_server.url(scenarios.at(int(random.bounded(quint32(scenarios.size())))));
      std::atomic<StreamHandle> opened{0};
      Engine* e = engine.get();
      std::thread opener([e, url, &opened] {
        const StreamHandle h = e->openUrl(url);
        if (h) {
          e->setMetadataCallback(h, [e, h] { e->volume(h); });
          e->play(h);
        }
        opened = h;
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(random.bounded(400)));
      switch (random.bounded(4)) {
      case 0:  // stop (the stream may still be opening: its handle comes later)
        opener.join();
        e->stop(opened);
        e->free(opened);
        break;
      case 1:  // free while it may still play
        if (opened)
          e->free(opened);
        opener.join();
        e->free(opened);
        break;
      case 2:  // release, as a failure or the end does, while opening or playing
        e->release();
        opener.join();
        break;
      default:  // quit: the engine goes away, the opener still at work
        e->release();
        opener.join();
        engine.reset();
        break;
      }
    }
  }
};

QTEST_GUILESS_MAIN(TestAudioHostile)
#include "tst_audio_hostile.moc"
