// The engine against the demo station: a real Icecast fed by an encoder.
// Needs the station running (ETEROFON_STATION_PORT, as scripts/test.sh sets).
#include "audiotesthelpers.h"
#include "platform/audio/engine.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <mutex>

using audio::StreamHandle;

// Plays one live stream through a fresh engine per test, checking first the headers and the
// recorded sound, then that a title set from outside reaches the metadata callback. initTestCase
// must run first: it builds the stream address and points the engine's output at a WAV file in a
// temporary directory, both of which the tests rely on. A skip there skips them all.
class TestAudioIcecast : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void initTestCase();
  void playsWithHeadersAndSound();
  void titleChangeArrivesAsNewBlock();

private:
  QString m_url;
  QTemporaryDir m_dir;
};

void TestAudioIcecast::initTestCase() {
  const QByteArray port = qgetenv("ETEROFON_STATION_PORT");
  QTcpSocket probe;
  probe.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port.toUInt()));
  // An empty port converts to 0, so it is tested first and the two-second wait is not spent on it.
  if (port.isEmpty() || !probe.waitForConnected(2000)) {
    QSKIP("the demo station is not running (start station/station.sh, ETEROFON_STATION_PORT)");
  }
  m_url = QStringLiteral("http://127.0.0.1:%1/zefirada.mp3").arg(QString::fromLatin1(port));
  qputenv("ETEROFON_AUDIO_SINK", "wav:" + m_dir.filePath(QStringLiteral("out.wav")).toUtf8());
}

void TestAudioIcecast::playsWithHeadersAndSound() {
  audio::Engine engine;
  QVERIFY(engine.init());
  const StreamHandle h = engine.openUrl(m_url);
  QVERIFY2(h != 0, qPrintable(QString::number(static_cast<int>(engine.lastError()))));
  const QStringList headers = engine.headers(h);
  QVERIFY2(headers.filter(QRegularExpression(QStringLiteral("^icy-(name|br):"))).size() == 2,
           qPrintable(headers.join(QLatin1Char('|'))));
  QVERIFY(headers.first().startsWith(QLatin1String("icy-")));
  QTRY_VERIFY_WITH_TIMEOUT(bufferAbove(engine, h, 75), 10000);
  QVERIFY(engine.play(h));
  QTRY_VERIFY_WITH_TIMEOUT(engine.isPlaying(h), 2000);
  QTest::qWait(2000);
  QVERIFY(engine.isPlaying(h));
  // The output has to end before its file is read back.
  engine.release();
  const std::vector<float> left = readWavLeft(m_dir.filePath(QStringLiteral("out.wav")));
  QVERIFY(left.size() > 44100);
  QVERIFY(rms(left) > 0.01f);
}

void TestAudioIcecast::titleChangeArrivesAsNewBlock() {
  const QString script = qEnvironmentVariable("ETEROFON_SOURCE_DIR") + QStringLiteral("/station/station.sh");
  if (!QFile::exists(script) || qEnvironmentVariableIsEmpty("ETEROFON_STATION_DIR")) {
    QSKIP("station/station.sh or ETEROFON_STATION_DIR is missing: cannot change the title");
  }
  audio::Engine engine;
  QVERIFY(engine.init());
  const StreamHandle h = engine.openUrl(m_url);
  QVERIFY(h != 0);
  std::mutex mutex;
  QByteArrayList blocks;
  // Runs on the stream's reader thread while the test thread polls the list, hence the mutex. The
  // block is fetched before locking, so the lock covers just the append.
  engine.setMetadataCallback(h, [&] {
    const QByteArray block = engine.metadata(h);
    std::lock_guard lock(mutex);
    blocks.append(block);
  });
  QVERIFY(engine.play(h));
  // The literal is split because \xb3 followed by d would be read as one longer hex escape. The
  // semicolon and the non-ASCII letters must come through unchanged, and the milliseconds keep a
  // title left by an earlier run from matching.
  const QByteArray title =
      "Test \xc5\x81\xc3\xb3"
      "d\xc5\xba; " +
      QByteArray::number(QDateTime::currentMSecsSinceEpoch());
  QCOMPARE(QProcess::execute(script, {QStringLiteral("title"), QString::fromUtf8(title)}), 0);
  const QByteArray expected = "StreamTitle='" + title + "';";
  // The lambda is evaluated anew at each poll and drops the lock in between, so the callback can
  // append. Searching the whole list tolerates blocks with the old title arriving first.
  QTRY_VERIFY_WITH_TIMEOUT(
      [&] {
        std::lock_guard lock(mutex);
        return std::any_of(blocks.begin(), blocks.end(),
                           [&](const QByteArray& b) { return b.startsWith(expected); });
      }(),
      15000);
  QVERIFY(engine.metadata(h).startsWith(expected));
}

QTEST_GUILESS_MAIN(TestAudioIcecast)
#include "tst_audio_icecast.moc"
