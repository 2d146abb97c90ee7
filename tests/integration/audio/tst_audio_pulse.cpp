// The engine through a real PulseAudio null sink, whose monitor is recorded.
// Uses the test desktop's PULSE_SERVER when set, else a private daemon.
#include "audiotesthelpers.h"
#include "platform/audio/engine.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>

using audio::StreamHandle;

class TestAudioPulse : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void initTestCase();
  void cleanupTestCase();
  void noSoundServerIsAnError();
  void soundArrivesOnTheSink();
  void soundServerGoesAndComesBack();
  void soundServerStopsAnswering();

private:
  bool startPrivateDaemon();

  QTemporaryDir m_dir;
  QProcess m_daemon;
  QByteArray m_server;
  TestServerProcess m_streams;
};

namespace {

// A PulseAudio daemon of our own with a null sink, its socket in `dir`; its
// address in `server`.
bool startDaemon(const QString& dir, QProcess& daemon, QByteArray& server) {
  QFile config(dir + QStringLiteral("/default.pa"));
  if (!config.open(QIODevice::WriteOnly)) {
    return false;
  }
  const QByteArray socket = (dir + QStringLiteral("/native")).toUtf8();
  config.write(
      "load-module module-null-sink sink_name=eterofon_test\n"
      "load-module module-native-protocol-unix auth-anonymous=1 socket=" +
      socket +
      "\n"
      "set-default-sink eterofon_test\n");
  config.close();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), dir);
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir);
  // Off the desktop's session bus, where the desktop's own daemon holds the
  // name every daemon asks for.
  env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
  env.remove(QStringLiteral("DISPLAY"));
  daemon.setProcessEnvironment(env);
  daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  daemon.start(QStringLiteral("pulseaudio"),
               {QStringLiteral("-n"), QStringLiteral("-F"), config.fileName(),
                QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-level=error")});
  server = "unix:" + socket;
  for (int i = 0; i < 100; ++i) {
    QProcess info;
    QProcessEnvironment withServer = QProcessEnvironment::systemEnvironment();
    withServer.insert(QStringLiteral("PULSE_SERVER"), QString::fromUtf8(server));
    info.setProcessEnvironment(withServer);
    info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    if (info.waitForFinished(2000) && info.exitCode() == 0) {
      return true;
    }
    QTest::qWait(50);
  }
  return false;
}

}  // namespace

bool TestAudioPulse::startPrivateDaemon() {
  return startDaemon(m_dir.path(), m_daemon, m_server);
}

void TestAudioPulse::initTestCase() {
  if (QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty()) {
    QSKIP("parec (pulseaudio-utils) is not installed");
  }
  QVERIFY(m_dir.isValid());
  m_server = qgetenv("PULSE_SERVER");
  if (m_server.isEmpty()) {
    QVERIFY2(startPrivateDaemon(), "a private PulseAudio daemon did not start");
  }
  qunsetenv("ETEROFON_AUDIO_SINK");
  qputenv("PULSE_SERVER", m_server);
  QVERIFY(m_streams.start());
}

void TestAudioPulse::cleanupTestCase() {
  if (m_daemon.state() != QProcess::NotRunning) {
    m_daemon.terminate();
    m_daemon.waitForFinished(5000);
  }
}

void TestAudioPulse::noSoundServerIsAnError() {
  qputenv("PULSE_SERVER", "unix:" + m_dir.filePath(QStringLiteral("no-such-socket")).toUtf8());
  audio::Engine engine;
  QVERIFY(!engine.init());
  QCOMPARE(engine.lastError(), audio::Error::NoDevice);
  QVERIFY(!engine.isInitialised());
  qputenv("PULSE_SERVER", m_server);
  QVERIFY(engine.init());  // the same engine, once a server is there
}

void TestAudioPulse::soundArrivesOnTheSink() {
  QProcess recorder;
  recorder.start(QStringLiteral("parec"),
                 {QStringLiteral("--latency-msec=20"), QStringLiteral("--device=@DEFAULT_MONITOR@"),
                  QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                  QStringLiteral("--channels=2"), QStringLiteral("--raw")});
  QVERIFY(recorder.waitForStarted(5000));
  QByteArray recorded;
  connect(&recorder, &QProcess::readyReadStandardOutput, this,
          [&] { recorded += recorder.readAllStandardOutput(); });

  audio::Engine engine;
  QVERIFY(engine.init());
  const StreamHandle h = engine.openUrl(m_streams.url(QStringLiteral("sine")));
  QVERIFY(h != 0);
  // Start the way the player does, with the buffer filled: started on an
  // empty buffer, a busy machine can underrun and report a stall.
  QTRY_VERIFY_WITH_TIMEOUT(bufferAbove(engine, h, 75), 10000);
  QVERIFY(engine.play(h));
  QTRY_VERIFY_WITH_TIMEOUT(engine.isPlaying(h), 2000);
  QTest::qWait(1500);
  std::array<float, 512> bins{};
  QVERIFY(engine.fft(h, bins));
  QCOMPARE(std::max_element(bins.begin(), bins.end()) - bins.begin(), 23);
  QTest::qWait(500);
  engine.release();
  QTest::qWait(300);
  recorder.terminate();
  recorder.waitForFinished(5000);
  recorded += recorder.readAllStandardOutput();

  std::vector<float> left;
  for (qsizetype i = 0; i + 4 <= recorded.size(); i += 4) {
    std::int16_t s = 0;
    std::memcpy(&s, recorded.constData() + i, 2);
    left.push_back(static_cast<float>(s) / 32768.0f);
  }
  const auto first = std::find_if(left.begin(), left.end(), [](float s) { return std::abs(s) > 0.1f; });
  QVERIFY2(first != left.end(), "nothing arrived on the sink's monitor");
  const std::vector<float> sound(first + 4410, first + std::min<std::ptrdiff_t>(left.end() - first, 44100));
  {
    // On failure, the loudness of each 0.1 s shows where the sound went.
    QString profile = QStringLiteral("rms of each 0.1 s:");
    for (std::size_t k = 0; k + 4410 <= sound.size(); k += 4410) {
      const std::vector<float> part(sound.begin() + static_cast<std::ptrdiff_t>(k),
                                    sound.begin() + static_cast<std::ptrdiff_t>(k + 4410));
      profile += QStringLiteral(" %1").arg(rms(part), 0, 'f', 2);
    }
    QVERIFY2(rms(sound) > 0.15f, qPrintable(profile));
  }
  QVERIFY2(std::abs(zeroCrossingFrequency(sound) - 1000.0) < 5.0,
           qPrintable(QString::number(zeroCrossingFrequency(sound))));
}

namespace {

// Our playback streams the sound server knows of.
int sinkInputs() {
  QProcess pactl;
  pactl.start(QStringLiteral("pactl"),
              {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
  if (!pactl.waitForFinished(5000) || pactl.exitCode() != 0) {
    return -1;
  }
  return static_cast<int>(pactl.readAllStandardOutput().count('\n'));
}

bool testdesk(const QString& command) {
  return QProcess::execute(
             qEnvironmentVariable("ETEROFON_SOURCE_DIR") + QStringLiteral("/scripts/testdesk.sh"),
             {command}) == 0;
}

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

// The test desktop's PulseAudio is killed while a stream plays: the engine
// waits without spinning, plays on by itself once the server is back, and
// reports the device lost when it stays away past the grace time.
void TestAudioPulse::soundServerGoesAndComesBack() {
  if (qEnvironmentVariableIsEmpty("ETEROFON_TESTDESK_DIR")) {
    QSKIP("needs the test desktop's PulseAudio (scripts/testdesk.sh)");
  }
  audio::Engine engine;
  QVERIFY(engine.init());
  engine.setOutputGraceMs(60000);
  const StreamHandle h = engine.openUrl(m_streams.url(QStringLiteral("sine")));
  QVERIFY(h != 0);
  QTRY_VERIFY_WITH_TIMEOUT(bufferAbove(engine, h, 75), 10000);
  QVERIFY(engine.play(h));
  QTRY_VERIFY_WITH_TIMEOUT(sinkInputs() == 1, 5000);

  QVERIFY(testdesk(QStringLiteral("pulse-kill")));
  const double before = cpuSeconds();
  QTest::qWait(2000);
  const double used = cpuSeconds() - before;
  QVERIFY2(used < 0.5, qPrintable(QStringLiteral("%1 s of CPU in 2 s without a sound server").arg(used)));
  QVERIFY(!engine.outputLost());

  QVERIFY(testdesk(QStringLiteral("pulse-start")));
  QTRY_VERIFY_WITH_TIMEOUT(sinkInputs() == 1, 10000);
  QTRY_VERIFY_WITH_TIMEOUT(engine.isPlaying(h), 10000);
  QVERIFY(!engine.outputLost());

  engine.setOutputGraceMs(500);
  QVERIFY(testdesk(QStringLiteral("pulse-kill")));
  QTRY_VERIFY_WITH_TIMEOUT(engine.outputLost(), 10000);
  QVERIFY(testdesk(QStringLiteral("pulse-start")));
  QTRY_VERIFY_WITH_TIMEOUT(!engine.outputLost(), 10000);  // the server is back: so is the device
}

// A sound server that stops answering while a stream plays (stopped, not
// gone: its socket stays open): the output gives up instead of waiting for
// ever, the device is reported lost, an output opened meanwhile fails, and
// the sound comes back once the server answers again.
void TestAudioPulse::soundServerStopsAnswering() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  QProcess daemon;
  QByteArray server;
  QVERIFY2(startDaemon(dir.path(), daemon, server), "a private PulseAudio daemon did not start");
  const qint64 pid = daemon.processId();
  audio::Engine engine;  // ends after the server is let go on, whatever failed
  struct Restore {
    QProcess& daemon;
    QByteArray server;
    ~Restore() {
      ::kill(static_cast<pid_t>(daemon.processId()), SIGCONT);
      daemon.terminate();
      daemon.waitForFinished(5000);
      qputenv("PULSE_SERVER", server);
    }
  } restore{daemon, m_server};
  qputenv("PULSE_SERVER", server);

  QVERIFY(engine.init());
  engine.setOutputGraceMs(500);
  const StreamHandle h = engine.openUrl(m_streams.url(QStringLiteral("sine")));
  QVERIFY(h != 0);
  QTRY_VERIFY_WITH_TIMEOUT(bufferAbove(engine, h, 75), 10000);
  QVERIFY(engine.play(h));
  QTRY_VERIFY_WITH_TIMEOUT(engine.isPlaying(h), 5000);

  QCOMPARE(::kill(static_cast<pid_t>(pid), SIGSTOP), 0);
  QTRY_VERIFY_WITH_TIMEOUT(engine.outputLost(), 15000);
  {
    audio::Engine another;
    QVERIFY(!another.init());
    QCOMPARE(another.lastError(), audio::Error::NoDevice);
  }

  QCOMPARE(::kill(static_cast<pid_t>(pid), SIGCONT), 0);
  QTRY_VERIFY_WITH_TIMEOUT(!engine.outputLost(), 15000);
  QTRY_VERIFY_WITH_TIMEOUT(engine.isPlaying(h), 10000);
}

QTEST_GUILESS_MAIN(TestAudioPulse)
#include "tst_audio_pulse.moc"
