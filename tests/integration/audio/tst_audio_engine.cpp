// The engine against our scripted server, played through the WAV test sink.
#include "audiotesthelpers.h"
#include "platform/audio/engine.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

using audio::Engine;
using audio::Error;
using audio::StreamHandle;
using audio::StreamState;

// Makes Error known to QMetaType, through which the data tables store their error column.
Q_DECLARE_METATYPE(audio::Error)

class TestAudioEngine : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void initTestCase();
  void init();
  void cleanup();
  void lifecycle();
  void sineThroughTestSink();
  void icyHeadersAndMetadata();
  void metadataBlockSizes_data();
  void metadataBlockSizes();
  void badInput_data();
  void badInput();
  void stallWhileBuffering();
  void waitForBufferWakesOnFillAndOnEnd();
  void stallWhilePlaying();
  void endOfStream_data();
  void endOfStream();
  void freeInterruptsBlockedRead();
  void releaseInterruptsOpen();
  void callbackMayFreeItsStream();
  void fileStreamsPlayOnTopAndFreeThemselves();
  void badFiles_data();
  void badFiles();
  void volumeRampHasNoClicks();

private:
  bool makeSound(const QString& name, const QString& source);
  bool waitForFill(StreamHandle h, int percent);
  // The one path shared by the sink, which init() points here, and the tests that read the
  // recording back.
  QString wavPath() const { return m_dir.filePath(QStringLiteral("out.wav")); }

  TestServerProcess m_server;
  QTemporaryDir m_dir;
  // Declared last, so it is destroyed first, while the folder it records into and the server it
  // reads from still exist.
  Engine m_engine;
};

// Blocks until ffmpeg exits; true only for exit code 0, so a missing ffmpeg also gives false. The
// extension in the name selects the output format.
bool TestAudioEngine::makeSound(const QString& name, const QString& source) {
  return QProcess::execute(QStringLiteral("ffmpeg"),
                           {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source,
                            QStringLiteral("-y"), m_dir.filePath(name)}) == 0;
}

// Polls every 20 ms for at most 15 s. A negative end means nothing more will come and gives false
// at once, the same answer as running out of time, so a caller that cares must check the stream
// itself. The limit is exclusive: with end 1000 and percent 75, 750 unread bytes keep waiting and
// 760 succeed.
bool TestAudioEngine::waitForFill(StreamHandle h, int percent) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 15000) {
    const audio::BufferFill f = m_engine.bufferFill(h);
    if (f.end < 0 || (f.downloaded - f.consumed) * 100 / f.end > percent) {
      return f.end >= 0;
    }
    QTest::qWait(20);
  }
  return false;
}

// Runs once, before any data function, so the tables may already build addresses from the server's
// port. The beeps serve the file stream test, and badFiles cuts its truncated MP3 out of beep.mp3.
void TestAudioEngine::initTestCase() {
  QVERIFY(m_dir.isValid());
  QVERIFY2(m_server.start(), "eterofon-testserver did not start");
  QVERIFY(makeSound(QStringLiteral("beep.mp3"), QStringLiteral("sine=frequency=3000:duration=0.5")));
  QVERIFY(makeSound(QStringLiteral("beep.wav"), QStringLiteral("sine=frequency=3000:duration=0.5")));
}

// Qt Test calls this before each test and each data row, so every one starts with a fresh engine
// and no earlier recording.
void TestAudioEngine::init() {
  QFile::remove(wavPath());
  // Set before init(), so that the engine cannot come up without the sink being named.
  qputenv("ETEROFON_AUDIO_SINK", "wav:" + wavPath().toUtf8());
  QVERIFY(m_engine.init());
  audio::NetConfig config;
  config.userAgent = QStringLiteral("EterofonTest");
  // Short, so that scenarios where the server goes quiet fail soon; the tests that must rule out a
  // time-out set a far longer one.
  config.timeoutMs = 1500;
  m_engine.setNetConfig(config);
}

// Also runs when a test failed halfway or released the engine itself, so release() must bear being
// called twice.
void TestAudioEngine::cleanup() {
  m_engine.release();
}

void TestAudioEngine::lifecycle() {
  // The high 16 bits hold the major and minor number, here 2 and 4.
  QCOMPARE(Engine::version() >> 16, 0x0204u);
  m_engine.release();
  QCOMPARE(m_engine.openUrl(m_server.url(QStringLiteral("sine"))), StreamHandle{0});
  QCOMPARE(m_engine.lastError(), Error::Init);
  QVERIFY(m_engine.init());
  const StreamHandle h = m_engine.openUrl(m_server.url(QStringLiteral("sine")));
  QVERIFY(h != 0);
  QVERIFY(m_engine.play(h));
  QTest::qWait(300);
  m_engine.release();  // with the stream playing
  QVERIFY(!m_engine.isInitialised());
  QVERIFY(!m_engine.isPlaying(h));
  QVERIFY(m_engine.init());
  // A handle from before the release must stay dead after a new init(), not come to mean some
  // later stream.
  QVERIFY(!m_engine.play(h));
  QCOMPARE(m_engine.lastError(), Error::Handle);
}

void TestAudioEngine::sineThroughTestSink() {
  const StreamHandle h = m_engine.openUrl(m_server.url(QStringLiteral("sine")));
  QVERIFY(h != 0);
  // An opened stream stays in Connecting until play() is called, however full its buffer is meant
  // to get first.
  QCOMPARE(m_engine.state(h), StreamState::Connecting);
  QVERIFY(waitForFill(h, 75));
  QVERIFY(m_engine.play(h));
  QTRY_VERIFY_WITH_TIMEOUT(m_engine.isPlaying(h), 2000);
  QTest::qWait(1500);
  std::array<float, 512> bins{};
  QVERIFY(m_engine.fft(h, bins));
  const auto peak = std::max_element(bins.begin(), bins.end()) - bins.begin();
  // The 512 bins are the lower half of a 1024-point transform, each about 43 Hz wide; 1000 Hz
  // falls at 23.2, so bin 23 must be the highest.
  QCOMPARE(peak, 23);  // 1000 Hz * 1024 / 44100
  QVERIFY(bins[23] > 0.1f);
  m_engine.free(h);
  QVERIFY(!m_engine.fft(h, bins));
  // The recording is read only after the release, when the engine has stopped playing into it.
  m_engine.release();
  const std::vector<float> left = readWavLeft(wavPath());
  QVERIFY2(left.size() > 44100, qPrintable(QString::number(left.size())));
  // Leaves out the first 0.1 s (4410 samples), so that the start of playback does not disturb the
  // level and frequency. A sine of peak 0.34 has an RMS of about 0.24, well above the limit of
  // 0.15.
  const std::vector<float> steady(left.begin() + 4410, left.end());
  QVERIFY(rms(steady) > 0.15f);
  QVERIFY2(std::abs(zeroCrossingFrequency(steady) - 1000.0) < 3.0,
           qPrintable(QString::number(zeroCrossingFrequency(steady))));
}

void TestAudioEngine::icyHeadersAndMetadata() {
  const StreamHandle h = m_engine.openUrl(m_server.url(QStringLiteral("icy")));
  QVERIFY2(h != 0, qPrintable(QString::number(static_cast<int>(m_engine.lastError()))));
  const QStringList headers = m_engine.headers(h);
  QVERIFY(headers.size() >= 4);
  QCOMPARE(headers[0], QStringLiteral("icy-name:Zefirada Test"));
  QCOMPARE(headers[1], QStringLiteral("icy-br:128"));
  // Header bytes above 0x7f must arrive as the Latin-1 characters of the same value, so converting
  // back gives the server's exact bytes.
  QCOMPARE(headers[2].toLatin1(), QByteArray("icy-genre:Test; \xb1\xe6 bytes"));
  QVERIFY(headers.last().startsWith(QLatin1String("Content-Type:")));

  // Guards the list, which the callback fills on another thread while this one polls its size.
  std::mutex mutex;
  QByteArrayList seen;
  std::atomic<bool> onEngineThread{true};
  const auto mainThread = std::this_thread::get_id();
  m_engine.setMetadataCallback(h, [&] {
    // Once one call comes on the main thread the flag stays false, so a single wrong call fails
    // the test.
    onEngineThread = onEngineThread && std::this_thread::get_id() != mainThread;
    const QByteArray block = m_engine.metadata(h);
    std::lock_guard lock(mutex);
    seen.append(block);
  });
  QVERIFY(m_engine.play(h));
  QTRY_VERIFY_WITH_TIMEOUT(
      [&] {
        // Locked anew for each poll and let go between polls, so the callback can append
        // meanwhile.
        std::lock_guard lock(mutex);
        return seen.size() >= 4;
      }(),
      10000);
  // Freed before the results are examined, since the callback refers to local variables of this
  // function.
  m_engine.free(h);
  QVERIFY(onEngineThread);
  std::lock_guard lock(mutex);
  // The title contains both a semicolon and the sequence that normally ends a field, so the block
  // must come through whole, not cut at the first "';".
  const QByteArray withSemicolon =
      "StreamTitle='Artysta - Utw\xc3\xb3r; cz\xc4\x99\xc5\x9b\xc4\x87 2 ';' koniec';StreamUrl='';";
  // These bytes are not valid UTF-8; the engine must hand them over untouched and leave decoding
  // to its caller.
  const QByteArray notUtf8 = "StreamTitle='Za\xbf\xf3\xb3\xe6 g\xea\xb6l\xb1 ja\xbc\xf1';StreamUrl='';";
  QVERIFY(seen.contains(withSemicolon));
  QVERIFY(seen.contains(notUtf8));
}

void TestAudioEngine::metadataBlockSizes_data() {
  QTest::addColumn<QString>("scenario");
  QTest::addColumn<int>("size");
  // A size of -1 stands for "no metadata expected": the callback must not run and metadata() must
  // stay null.
  QTest::newRow("length 0 blocks only") << QStringLiteral("meta0") << -1;
  // The largest block ICY allows: its length byte counts units of 16 bytes, and 255 * 16 = 4080.
  QTest::newRow("4080-byte blocks") << QStringLiteral("meta4080") << 4080;
}

void TestAudioEngine::metadataBlockSizes() {
  QFETCH(QString, scenario);
  QFETCH(int, size);
  const StreamHandle h = m_engine.openUrl(m_server.url(scenario));
  QVERIFY(h != 0);
  std::atomic<int> calls{0};
  m_engine.setMetadataCallback(h, [&calls] { ++calls; });
  QVERIFY(m_engine.play(h));
  QTest::qWait(2500);
  QVERIFY(m_engine.isPlaying(h));
  const QByteArray meta = m_engine.metadata(h);
  if (size < 0) {
    QVERIFY(meta.isNull());
    QCOMPARE(calls.load(), 0);
  } else {
    QCOMPARE(meta.size(), size);
    QVERIFY(meta.startsWith("StreamTitle='xxx") && meta.endsWith("';"));
  }
}

void TestAudioEngine::badInput_data() {
  QTest::addColumn<QString>("url");
  QTest::addColumn<Error>("error");
  // Listening and then closing yields a port that was free a moment ago, so a connection to it is
  // refused.
  QTcpServer closed;
  QVERIFY(closed.listen(QHostAddress::LocalHost));
  const QString refused = QStringLiteral("http://127.0.0.1:%1/x").arg(closed.serverPort());
  closed.close();
  QTest::newRow("connection refused") << refused << Error::Connect;
  // The .invalid domain is reserved and never resolves.
  QTest::newRow("unknown host") << QStringLiteral("http://no-such-host.invalid/x") << Error::Connect;
  QTest::newRow("not a URL") << QStringLiteral("zefirada") << Error::FileOpen;
  QTest::newRow("404") << m_server.url(QStringLiteral("nothing")) << Error::Http;
  QTest::newRow("HTML error page") << m_server.url(QStringLiteral("error")) << Error::Http;
  QTest::newRow("HTML instead of audio") << m_server.url(QStringLiteral("html")) << Error::FileFormat;
  QTest::newRow("playlist without file1=") << m_server.url(QStringLiteral("playlist")) << Error::FileFormat;
  QTest::newRow("garbage as audio/mpeg") << m_server.url(QStringLiteral("garbage")) << Error::FileFormat;
  QTest::newRow("truncated MP3") << m_server.url(QStringLiteral("truncated")) << Error::FileFormat;
  // Depends on the 1500 ms time-out from init(): the server accepts the request but sends no
  // audio.
  QTest::newRow("headers, then nothing") << m_server.url(QStringLiteral("silent")) << Error::Timeout;
}

void TestAudioEngine::badInput() {
  QFETCH(QString, url);
  QFETCH(Error, error);
  QCOMPARE(m_engine.openUrl(url), StreamHandle{0});
  QCOMPARE(m_engine.lastError(), error);
}

void TestAudioEngine::stallWhileBuffering() {
  const StreamHandle h = m_engine.openUrl(m_server.url(QStringLiteral("stall")));
  QVERIFY(h != 0);
  QVERIFY(!waitForFill(h, 75));  // the bounded wait ends with end = -1
  // waitForFill() also gives false when its 15 s run out; this and the state show that the
  // download really failed.
  QCOMPARE(m_engine.bufferFill(h).end, std::int64_t{-1});
  QCOMPARE(m_engine.state(h), StreamState::Failed);
}

// The buffering wait wakes when the bytes are there and when nothing more can
// come; the long time-outs are never reached (the test would hang, not pass).
void TestAudioEngine::waitForBufferWakesOnFillAndOnEnd() {
  const StreamHandle sine = m_engine.openUrl(m_server.url(QStringLiteral("sine")));
  QVERIFY(sine != 0);
  // Rounds 76 % up to whole bytes, the first full percent above the 75 used elsewhere: an end of
  // 10 gives (760 + 99) / 100 = 8, not 7.
  const std::int64_t ready = (m_engine.bufferFill(sine).end * 76 + 99) / 100;
  QVERIFY(m_engine.waitForBuffer(sine, ready, 600000));
  const audio::BufferFill fill = m_engine.bufferFill(sine);
  QVERIFY(fill.downloaded - fill.consumed >= ready);

  const StreamHandle stall = m_engine.openUrl(m_server.url(QStringLiteral("stall")));
  QVERIFY(stall != 0);
  // More than the buffer can ever hold: only the failed download ends the wait.
  QVERIFY(!m_engine.waitForBuffer(stall, m_engine.bufferFill(stall).end + 1, 600000));
  QCOMPARE(m_engine.bufferFill(stall).end, std::int64_t{-1});

  m_engine.free(sine);
  // A freed handle must be refused at once instead of waiting out the ten minutes.
  QVERIFY(!m_engine.waitForBuffer(sine, 1, 600000));
  QCOMPARE(m_engine.lastError(), Error::Handle);
}

void TestAudioEngine::stallWhilePlaying() {
  const StreamHandle h = m_engine.openUrl(m_server.url(QStringLiteral("stall")));
  QVERIFY(h != 0);
  QVERIFY(m_engine.play(h));
  // Here play() comes before the data dries up, so the stream is seen as Stalled, whereas
  // stallWhileBuffering, which never plays, ends in Failed. A stalled stream does not count as
  // playing and gives no spectrum.
  QTRY_COMPARE_WITH_TIMEOUT(m_engine.state(h), StreamState::Stalled, 5000);
  QVERIFY(!m_engine.isPlaying(h));
  std::array<float, 512> bins{};
  QVERIFY(!m_engine.fft(h, bins));
}

void TestAudioEngine::endOfStream_data() {
  QTest::addColumn<QString>("scenario");
  QTest::newRow("server closes after the last byte") << QStringLiteral("end");
  QTest::newRow("connection dropped while playing") << QStringLiteral("drop");
}

void TestAudioEngine::endOfStream() {
  QFETCH(QString, scenario);
  // A new NetConfig, so the user agent and time-out chosen in init() are not carried over.
  audio::NetConfig config;
  config.bufferMs = 1000;
  m_engine.setNetConfig(config);
  const StreamHandle h = m_engine.openUrl(m_server.url(scenario));
  QVERIFY(h != 0);
  QVERIFY(m_engine.play(h));
  // Playback must be seen first, so that Ended is reached by playing out and not by a stream that
  // never started.
  QTRY_VERIFY_WITH_TIMEOUT(m_engine.isPlaying(h), 3000);
  QTRY_COMPARE_WITH_TIMEOUT(m_engine.state(h), StreamState::Ended, 15000);
  // The end is -1 after a normal finish as well as after a failure; only the state tells the two
  // apart.
  QCOMPARE(m_engine.bufferFill(h).end, std::int64_t{-1});
  QVERIFY(!m_engine.isPlaying(h));
}

void TestAudioEngine::freeInterruptsBlockedRead() {
  audio::NetConfig config;
  // Far above the 1000 ms limit below, so a quick return can only come from free() breaking the
  // wait.
  config.timeoutMs = 30000;
  m_engine.setNetConfig(config);
  const StreamHandle h = m_engine.openUrl(m_server.url(QStringLiteral("stall")));
  QVERIFY(h != 0);
  QTest::qWait(300);  // the demux thread now waits on the socket
  QElapsedTimer timer;
  timer.start();
  m_engine.free(h);
  QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
  QCOMPARE(m_engine.state(h), StreamState::Failed);
  QCOMPARE(m_engine.lastError(), Error::Handle);
}

void TestAudioEngine::releaseInterruptsOpen() {
  audio::NetConfig config;
  config.timeoutMs = 30000;
  m_engine.setNetConfig(config);
  // Handle and error start at values the checks below reject, so the test cannot pass unless the
  // opener thread has stored its results.
  std::atomic<StreamHandle> handle{1};
  std::atomic<Error> error{Error::Ok};
  std::thread opener([&] {
    handle = m_engine.openUrl(m_server.url(QStringLiteral("silent")));
    // Asked on the opener thread, straight after the call whose error it is.
    error = m_engine.lastError();
  });
  // Gives openUrl() time to reach its wait for the server's answer.
  QTest::qWait(300);
  QElapsedTimer timer;
  timer.start();
  m_engine.release();
  // The join is inside the measured time, so openUrl() itself must have returned within the limit.
  opener.join();
  QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
  QCOMPARE(handle.load(), StreamHandle{0});
  QCOMPARE(error.load(), Error::Init);
}

void TestAudioEngine::callbackMayFreeItsStream() {
  const StreamHandle h = m_engine.openUrl(m_server.url(QStringLiteral("icy")));
  QVERIFY(h != 0);
  std::atomic<int> calls{0};
  m_engine.setMetadataCallback(h, [&] {
    ++calls;
    // Frees the stream from within its own callback, which must neither deadlock nor bring further
    // calls.
    m_engine.free(h);
  });
  QVERIFY(m_engine.play(h));
  // An empty volume is the sign that the handle no longer exists. The 300 ms after it give a stray
  // second callback time to show up in the count.
  QTRY_VERIFY_WITH_TIMEOUT(!m_engine.volume(h).has_value(), 5000);
  QTest::qWait(300);
  QCOMPARE(calls.load(), 1);
}

void TestAudioEngine::fileStreamsPlayOnTopAndFreeThemselves() {
  const StreamHandle radio = m_engine.openUrl(m_server.url(QStringLiteral("sine")));
  QVERIFY(radio != 0);
  QVERIFY(m_engine.play(radio));
  QVERIFY(m_engine.setVolume(radio, 0.3f));
  QTest::qWait(500);
  for (const QString& name : {QStringLiteral("beep.mp3"), QStringLiteral("beep.wav")}) {
    const StreamHandle beep = m_engine.openFile(m_dir.filePath(name));
    QVERIFY2(beep != 0, qPrintable(name));
    QVERIFY(m_engine.play(beep));
    QTRY_VERIFY_WITH_TIMEOUT(m_engine.isPlaying(beep), 1000);
    std::array<float, 512> bins{};
    // 3000 Hz falls at 69.7 on the 1024-point scale, between two bins, so their sum is tested. The
    // radio's 1000 Hz lies far off at bin 23.
    QTRY_VERIFY_WITH_TIMEOUT(m_engine.fft(beep, bins) && bins[69] + bins[70] > 0.05f, 1000);  // 3000 Hz
    // Nobody calls free() on the beep: its handle must vanish by itself once the half second has
    // played.
    QTRY_VERIFY_WITH_TIMEOUT(!m_engine.volume(beep).has_value(), 3000);  // freed at its end
    QCOMPARE(m_engine.lastError(), Error::Handle);
  }
  QVERIFY(m_engine.isPlaying(radio));
}

void TestAudioEngine::badFiles_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<Error>("error");
  // Empty content means that no file is created at all.
  QTest::newRow("missing") << QStringLiteral("missing.mp3") << QByteArray() << Error::FileOpen;
  QTest::newRow("text") << QStringLiteral("text.mp3") << QByteArray("<html>nie ma</html>\n")
                        << Error::FileFormat;
  // Not literal content: badFiles() reads "beep.mp3:200" as the first 200 bytes of the generated
  // beep.
  QTest::newRow("truncated MP3") << QStringLiteral("cut.mp3") << QByteArray("beep.mp3:200")
                                 << Error::FileFormat;
}

void TestAudioEngine::badFiles() {
  QFETCH(QString, name);
  QFETCH(QByteArray, content);
  QFETCH(Error, error);
  if (!content.isEmpty()) {
    // Local to this block, so its destructor flushes and closes the file before the engine opens
    // it.
    QFile out(m_dir.filePath(name));
    QVERIFY(out.open(QIODevice::WriteOnly));
    if (content.startsWith("beep.mp3:")) {
      QFile in(m_dir.filePath(QStringLiteral("beep.mp3")));
      QVERIFY(in.open(QIODevice::ReadOnly));
      // Skips the 9 characters of "beep.mp3:" to get the byte count.
      content = in.read(content.mid(9).toInt());
    }
    out.write(content);
  }
  QCOMPARE(m_engine.openFile(m_dir.filePath(name)), StreamHandle{0});
  QCOMPARE(m_engine.lastError(), error);
}

void TestAudioEngine::volumeRampHasNoClicks() {
  const StreamHandle h = m_engine.openUrl(m_server.url(QStringLiteral("sine")));
  QVERIFY(h != 0);
  QVERIFY(m_engine.play(h));
  // Sets the recording's timeline: about 0.8 s at the starting volume, 0.5 s at zero, then 0.5 s
  // at 0.37. The sample positions below depend on these waits.
  QTest::qWait(800);
  QVERIFY(m_engine.setVolume(h, 0.0f));
  QTest::qWait(500);
  QVERIFY(m_engine.setVolume(h, 0.37f));
  // Asked right after the change, volume() must give the value set, not one from the middle of the
  // ramp.
  QCOMPARE(m_engine.volume(h).value_or(-1.0f), 0.37f);
  QTest::qWait(500);
  QVERIFY(m_engine.stop(h));
  // stop() pauses the stream and keeps its handle, unlike free().
  QCOMPARE(m_engine.state(h), StreamState::Paused);
  m_engine.release();
  const std::vector<float> left = readWavLeft(wavPath());
  // Guards the fixed positions below, which reach up to sample 77175.
  QVERIFY(left.size() > 77175);
  // The served sine (peak 0.34, 1 kHz) moves at most 0.05 between samples;
  // a jump of the gain would move it further. Its loop point (4 s) is not
  // looked at.
  float maxStep = 0;
  // From 0.3 s to 1.75 s, which spans both volume changes but neither the start nor the stop.
  for (std::size_t i = 13230; i < 77175; ++i) {
    maxStep = std::max(maxStep, std::abs(left[i] - left[i - 1]));
  }
  QVERIFY2(maxStep < 0.06f, qPrintable(QString::number(maxStep)));
  // From 1.0 s to 1.2 s, well inside the stretch at zero volume, when the ramp down must be over.
  const std::vector<float> quiet(left.begin() + 44100, left.begin() + 44100 + 8820);
  QVERIFY(rms(quiet) < 0.01f);
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestAudioEngine)
#include "tst_audio_engine.moc"
