// Playing the station, as a listener meets it on the test desktop: the hot
// key starts and stops, the tray hint (read through a StatusNotifierItem host)
// and the desktop notifications tell what happens, the sound is heard on the
// null sink's monitor, and the settings file and the status log keep what
// they should. Servers: the demo station, and our own playlist and ICY
// servers where a case needs them.

#include "e2e.h"
#include "icyserver.h"
#include "tinyhttpserver.h"
#include "xwindow.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QTime>

#include <cmath>

namespace {

const QString kNazwa = QStringLiteral("Eterofon");

QString failure(int code) {
  return QStringLiteral("Nie można otworzyć strumienia (kod błędu: %1)\nSpróbuj ponownie za kilka minut")
      .arg(code);
}

QByteArray playlist(const QByteArray& streamUrl) {
  return "[playlist]\r\nNumberOfEntries=1\r\nFile1=" + streamUrl + "\r\nTitle1=Zefirada\r\nLength1=-1\r\n";
}

QByteArray closedPortUrl(const QByteArray& path) {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return "http://127.0.0.1:" + QByteArray::number(probe.serverPort()) + path;
}

// A private system bus on which NetworkManager's stand-in reports
// "disconnected", for the life of the object.
struct Disconnected {
  QProcess bus;
  QProcess manager;
  QString address;

  bool start() {
    bus.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
    if (!bus.waitForReadyRead(5000))
      return false;
    address = QString::fromLatin1(bus.readLine().trimmed());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", address);
    manager.setProcessEnvironment(env);
    manager.start(QStringLiteral(ETEROFON_FAKE_NETWORKMANAGER), {"20"});
    return manager.waitForReadyRead(10000);
  }
  ~Disconnected() {
    manager.closeWriteChannel();
    manager.waitForFinished();
    bus.terminate();
    bus.waitForFinished();
  }
};

QString binPath(const QString& name) {
  return qEnvironmentVariable("ETEROFON_BIN_DIR") + QLatin1Char('/') + name;
}

void hotKey() {
  QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+F12")});
}

using e2e::heard;
using e2e::soundLevel;

// A tray host of our own: the program's icon registers with it, and its hint
// is read through it, every 40 ms while recording.
class TrayHost : public QObject {
public:
  TrayHost() {
    m_serve.start(binPath(QStringLiteral("sni-host")), {QStringLiteral("serve")});
    m_ready = m_serve.waitForReadyRead(5000) && m_serve.readLine().trimmed() == "ready";
    connect(&m_poll, &QTimer::timeout, this, [this] {
      const QString h = hint();
      if (!h.isEmpty() && (hints.isEmpty() || hints.last() != h))
        hints.append(h);
    });
  }
  ~TrayHost() override {
    m_serve.terminate();
    m_serve.waitForFinished();
  }
  bool ready() const { return m_ready; }
  static QString hint() {
    QProcess get;
    get.start(binPath(QStringLiteral("sni-host")), {QStringLiteral("get"), QStringLiteral("ToolTip")});
    get.waitForFinished(2000);
    return QString::fromUtf8(get.readAllStandardOutput()).trimmed();
  }
  void record() {
    hints.clear();
    m_poll.start(40);
  }
  bool waitForHint(const QString& h, int ms = 15000) {
    return QTest::qWaitFor([&] { return hint() == h; }, ms);
  }
  qsizetype find(const QString& prefix) const {
    for (qsizetype i = 0; i < hints.size(); ++i)
      if (hints[i].startsWith(prefix))
        return i;
    return -1;
  }
  QStringList hints;

private:
  QProcess m_serve;
  QTimer m_poll;
  bool m_ready = false;
};

bool waitForBody(const e2e::NotifyLog& log, const QString& body, int ms = 15000) {
  return QTest::qWaitFor([&] { return log.bodies().contains(body); }, ms);
}

QByteArray read(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class PlaybackE2E : public QObject {
  Q_OBJECT

  std::unique_ptr<e2e::Sandbox> m_box;
  std::unique_ptr<TrayHost> m_tray;
  std::unique_ptr<e2e::EterofonProcess> m_app;
  std::unique_ptr<TinyHttpServer> m_web;
  std::unique_ptr<IcyServer> m_icy;

  bool startProgram(const QStringList& args = {}) {
    m_tray = std::make_unique<TrayHost>();
    if (!m_tray->ready())
      return false;
    m_app = std::make_unique<e2e::EterofonProcess>(*m_box);
    return m_app->start(args) && m_tray->waitForHint(kNazwa + " (zatrzymany)");
  }

  // The playlist on our web server points at our ICY server.
  void useOwnRadio() {
    m_web->route("/lista.pls", TinyHttpServer::page(200, playlist(m_icy->url())));
    m_box->setSetting("UrlStrumien", QString::fromLatin1(m_web->url("/lista.pls")));
  }

  bool stationRuns(const QByteArray& requiredPort = {}) {
    const QByteArray port = qgetenv("ETEROFON_STATION_PORT");
    if (port.isEmpty() || (!requiredPort.isEmpty() && port != requiredPort))
      return false;
    QTcpSocket probe;
    probe.connectToHost("127.0.0.1", port.toUShort());
    return probe.waitForConnected(1000);
  }

private Q_SLOTS:
  void init() {
    E2E_REQUIRE_DESKTOP();
    m_box = std::make_unique<e2e::Sandbox>();
    m_web = std::make_unique<TinyHttpServer>();
    m_icy = std::make_unique<IcyServer>(qEnvironmentVariable("ETEROFON_SOURCE_DIR") +
                                        "/tests/data/playback/tone.mp3");
  }

  void cleanup() {
    if (m_tray && QTest::currentTestFailed())
      qInfo("hints: %s", qPrintable(m_tray->hints.join(" | ")));
    if (m_app)
      m_app->terminate();
    m_app.reset();
    m_tray.reset();
    m_icy.reset();
    m_web.reset();
    m_box.reset();
  }

  // First start: the lookup and buffering texts, then name, bitrate and title
  // as notifications and tray hint, and sound; new titles; stop: silence; a
  // second start without the playlist; the listening time saved at exit.
  void startTitlesStopRestart() {
    const QString logFile = m_box->path() + "/statusy.txt";
    TinyHttpServer::Route slow = TinyHttpServer::page(200, playlist(m_icy->url()));
    slow.delayMs = 800;
    m_web->route("/lista.pls", slow);
    m_box->setSetting("UrlStrumien", QString::fromLatin1(m_web->url("/lista.pls")));
    m_box->setSetting("BuforOdczytu", 2000);
    m_box->setSetting("ZapisujStatusy", 1);
    m_box->setSetting("StatusyPlik", logFile);
    m_icy->setBurstMs(0);
    QVERIFY(startProgram());

    e2e::NotifyLog log;
    m_tray->record();
    hotKey();
    QVERIFY(waitForBody(log, "Test - Tytuł"));
    QCOMPARE(log.bodies(), (QStringList{"Zefirada Test", "bitrate: 128", "Test - Tytuł"}));
    QCOMPARE(log.notifications().value(0).summary, kNazwa);
    QVERIFY(m_tray->waitForHint(kNazwa + " (odtwarzanie: Test - Tytuł)"));
    QElapsedTimer playing;
    playing.start();
    const qsizetype lookup = m_tray->find(kNazwa + " [pobieram informacje o strumieniu...]");
    const qsizetype buffering = m_tray->find(kNazwa + " [buforowanie: ");
    const qsizetype title = m_tray->find(kNazwa + " (odtwarzanie: Test - Tytuł)");
    QVERIFY2(lookup >= 0 && lookup < buffering && buffering < title, qPrintable(m_tray->hints.join(" | ")));
    QVERIFY(heard());

    log.mark();
    m_icy->setTitle("Ala; ma kota – Źródło");
    QVERIFY(waitForBody(log, "Ala; ma kota – Źródło"));
    QVERIFY(m_tray->waitForHint(kNazwa + " (odtwarzanie: Ala; ma kota – Źródło)"));
    m_icy->setTitle("Za\xbf\xf3\xb3\xe6");  // Windows-1250: shown empty, logged as sent
    QVERIFY(m_tray->waitForHint(kNazwa + " (odtwarzanie: )"));

    log.mark();
    hotKey();
    QVERIFY(waitForBody(log, "Zatrzymano odtwarzanie"));
    QVERIFY(m_tray->waitForHint(kNazwa + " (zatrzymany)"));
    qint64 playedMs = playing.elapsed();
    QTest::qWait(300);
    QVERIFY(soundLevel() < 50);
    QTest::qWait(3000);  // stopped: the listening time stands still

    hotKey();
    QVERIFY(m_tray->waitForHint(kNazwa + " (odtwarzanie: )"));
    playing.restart();
    QVERIFY(heard());
    QCOMPARE(m_web->count("/lista.pls"), 1);

    playedMs += playing.elapsed();
    QVERIFY(m_app->terminate());
    const int seconds = m_box->setting("CzasSluchania").toInt();
    QVERIFY2(qAbs(seconds * 1000 - playedMs) <= 2500,
             qPrintable(QStringLiteral("%1 s, %2 ms").arg(seconds).arg(playedMs)));
    const QByteArray written = read(logFile);
    QVERIFY2(written.startsWith("=== START ===\r\n"), written.constData());
    QVERIFY(written.contains(": Zefirada Test\r\n"));
    QVERIFY(written.contains(": Ala; ma kota – Źródło\r\n"));
    QVERIFY(written.contains(": Za\xbf\xf3\xb3\xe6\r\n"));
    QCOMPARE(written.count("=== START ==="), 1);
  }

  // The demo station: its name, bitrate and titles, its sound, a title set
  // on the station while listening.
  void demoStation() {
    if (!stationRuns())
      QSKIP("the demo station does not run (ETEROFON_STATION_PORT)");
    const QByteArray base = "http://127.0.0.1:" + qgetenv("ETEROFON_STATION_PORT");
    m_box->setSetting("UrlStrumien", QString::fromLatin1(base + "/zefirada.pls"));
    QVERIFY(startProgram());
    e2e::NotifyLog log;
    hotKey();
    QVERIFY(QTest::qWaitFor([&] { return log.bodies().size() >= 3; }, 15000));
    const QStringList shown = log.bodies();
    QVERIFY2(shown.indexOf("Zefirada") >= 0 && shown.indexOf("Zefirada") < 2, qPrintable(shown.join(" | ")));
    QVERIFY(shown.indexOf("bitrate: 128") >= 0 && shown.indexOf("bitrate: 128") < 2);
    QVERIFY(heard());
    const QString station = qEnvironmentVariable("ETEROFON_SOURCE_DIR") + "/station/station.sh";
    const QString title =
        QStringLiteral("Łódź; Źródła – Żółć %1").arg(QTime::currentTime().toString("HHmmsszzz"));
    QCOMPARE(QProcess::execute(station, {"title", title}), 0);
    QVERIFY2(waitForBody(log, title), qPrintable(log.bodies().join(" | ")));
    QVERIFY(m_tray->waitForHint(kNazwa + " (odtwarzanie: " + title + ")"));
  }

  // Started by the session with "/s": nothing is asked of the network before
  // the delay ends, and then the station plays and is heard.
  void autostartPlaysAfterTheDelay() {
    useOwnRadio();
    m_box->setSetting("OdtwarzajPrzyUruchamianiu", 1);
    m_box->setSetting("CzasDoRozpoczecia", 3000);
    QElapsedTimer sinceLaunch;
    sinceLaunch.start();
    QVERIFY(startProgram({QStringLiteral("/s")}));
    QVERIFY(QTest::qWaitFor([&] { return m_web->count("/lista.pls") == 1; }, 20000));
    QVERIFY2(sinceLaunch.elapsed() >= 3000, qPrintable(QString::number(sinceLaunch.elapsed())));
    QVERIFY(m_tray->waitForHint(kNazwa + " (odtwarzanie: Test - Tytuł)"));
    QVERIFY(heard());
  }

  // No playlist: the fallback takes the stream from the service document
  // (the program's service is the demo station on its built-in port).
  void fallbackPlays() {
    if (!stationRuns("18000"))
      QSKIP("needs the demo station on its built-in port 18000");
    m_box->setSetting("UrlStrumien", QString::fromLatin1(closedPortUrl("/zefirada.pls")));
    QVERIFY(startProgram());
    e2e::NotifyLog log;
    m_tray->record();
    hotKey();
    QVERIFY(waitForBody(log, "Zefirada"));
    QVERIFY(m_tray->find(kNazwa + " [uruchamiam w trybie awaryjnym...]") >= 0);
    QVERIFY(heard());
    QVERIFY(QFile::exists(m_box->tempDir() + "/eterion_aktualizacja.xml"));
  }

  // A stream that cannot be opened: the error balloon, "(niepodłączony)";
  // the next start reads the playlist again.
  void failedStream() {
    m_web->route("/lista.pls", TinyHttpServer::page(200, playlist(closedPortUrl("/x.mp3"))));
    m_box->setSetting("UrlStrumien", QString::fromLatin1(m_web->url("/lista.pls")));
    QVERIFY(startProgram());
    e2e::NotifyLog log;
    hotKey();
    QVERIFY(waitForBody(log, failure(20)));
    QVERIFY(m_tray->waitForHint(kNazwa + " (niepodłączony)"));
    QCOMPARE(log.notifications().size(), 1);
    hotKey();
    QVERIFY(QTest::qWaitFor([&] { return m_web->count("/lista.pls") == 2; }, 10000));
  }

  // The stream drops while playing: the player reconnects by itself; when
  // the station stays down it gives up with the failure balloon.
  void streamDrops_data() {
    QTest::addColumn<bool>("comesBack");
    QTest::newRow("station back") << true;
    QTest::newRow("station stays down") << false;
  }
  void streamDrops() {
    QFETCH(bool, comesBack);
    m_box->setSetting("BuforOdczytu", 2000);
    useOwnRadio();
    QVERIFY(startProgram());
    hotKey();
    QVERIFY(m_tray->waitForHint(kNazwa + " (odtwarzanie: Test - Tytuł)"));
    e2e::NotifyLog log;
    m_tray->record();
    m_icy->setDown(true);
    QVERIFY(m_tray->waitForHint(kNazwa + " [ponowne łączenie... (1/3)]", 15000));
    QVERIFY(soundLevel() < 50);
    if (comesBack) {
      m_icy->setDown(false);
      QVERIFY(m_tray->waitForHint(kNazwa + " (odtwarzanie: Test - Tytuł)", 20000));
      QVERIFY(heard());
      QVERIFY(!log.bodies().contains(failure(20)));
    } else {
      QVERIFY(waitForBody(log, failure(20), 40000));
      QVERIFY(m_tray->waitForHint(kNazwa + " (niepodłączony)"));
      QVERIFY(m_tray->find(kNazwa + " [ponowne łączenie... (3/3)]") >= 0);
    }
  }

  // No internet reported (NetworkManager says "disconnected"): only the
  // balloon, no request.
  void noInternet() {
    Disconnected network;
    QVERIFY(network.start());
    useOwnRadio();
    m_tray = std::make_unique<TrayHost>();
    m_app = std::make_unique<e2e::EterofonProcess>(*m_box);
    m_app->setEnv("DBUS_SYSTEM_BUS_ADDRESS", network.address);
    QVERIFY(m_app->start());
    QVERIFY(m_tray->waitForHint(kNazwa + " (zatrzymany)"));
    e2e::NotifyLog log;
    hotKey();
    QVERIFY(waitForBody(log, "Nie wykryłem dostępu do internetu"));
    QTest::qWait(1000);
    QCOMPARE(log.bodies(), QStringList{"Nie wykryłem dostępu do internetu"});
    QCOMPARE(TrayHost::hint(), kNazwa + " (zatrzymany)");
    QVERIFY(m_web->requests().isEmpty());
    QVERIFY(m_app->terminate());
  }

  // The same with "/s": the stream may already be on its way when the start
  // finds no internet; it is given up and nothing plays.
  void autostartWithoutInternetPlaysNothing() {
    Disconnected network;
    QVERIFY(network.start());
    useOwnRadio();
    m_box->setSetting("OdtwarzajPrzyUruchamianiu", 1);
    m_box->setSetting("CzasDoRozpoczecia", 0);
    e2e::NotifyLog log;
    m_tray = std::make_unique<TrayHost>();
    m_app = std::make_unique<e2e::EterofonProcess>(*m_box);
    m_app->setEnv("DBUS_SYSTEM_BUS_ADDRESS", network.address);
    QVERIFY(m_app->start({QStringLiteral("/s")}));
    QVERIFY(waitForBody(log, "Nie wykryłem dostępu do internetu"));
    QTest::qWait(1000);  // a stream let through would be playing by now
    QVERIFY(e2e::silent());
    QCOMPARE(log.bodies(), QStringList{"Nie wykryłem dostępu do internetu"});
    QCOMPARE(TrayHost::hint(), kNazwa + " (zatrzymany)");
    QVERIFY(m_app->terminate());
    QCOMPARE(m_app->exitCode(), 0);
  }

  // "/s" while a copy runs: the new copy ends before it asks anything of the
  // network, and nothing plays.
  void autostartWithACopyRunningDoesNothing() {
    useOwnRadio();
    m_box->setSetting("OdtwarzajPrzyUruchamianiu", 1);
    m_box->setSetting("CzasDoRozpoczecia", 0);
    QVERIFY(startProgram());
    e2e::EterofonProcess second(*m_box);
    QVERIFY(second.startDetached({QStringLiteral("/s")}));
    QVERIFY(second.waitForExit(5000));
    QCOMPARE(second.exitCode(), 0);
    QTest::qWait(500);  // a request sent meanwhile would reach the servers now
    QVERIFY(m_web->requests().isEmpty());
    QCOMPARE(m_icy->connections(), 0);
    QVERIFY(e2e::silent());
    QCOMPARE(TrayHost::hint(), kNazwa + " (zatrzymany)");
  }

  // The slider, moved with the wheel over the shown window, sets the playing
  // stream's volume and stores it.
  void sliderSetsVolume() {
    useOwnRadio();
    m_box->setSetting("PoziomGlosnosci", 100);
    m_app = std::make_unique<e2e::EterofonProcess>(*m_box);
    QVERIFY(m_app->start());
    QString window, tray;
    QVERIFY(QTest::qWaitFor(
        [&] {
          window = xwindow::mainWindow(m_app->pid());
          tray = xwindow::trayIcon(m_app->pid());
          return !window.isEmpty() && !tray.isEmpty();
        },
        10000));
    hotKey();
    QVERIFY(QTest::qWaitFor([&] { return m_icy->connections() == 1; }, 10000));
    QVERIFY(heard());
    const double loud = soundLevel();
    xwindow::click(xwindow::geometry(tray).center());
    QVERIFY(QTest::qWaitFor([&] { return xwindow::isViewable(window); }, 5000));
    const QRect at = xwindow::geometry(window);
    xwindow::wheel(at.topLeft() + QPoint(200, 50), false, 15);
    QVERIFY(QTest::qWaitFor([&] { return m_box->setting("PoziomGlosnosci") == "25"; }, 5000));
    QTest::qWait(300);
    const double quiet = soundLevel();
    QVERIFY2(quiet > loud * 0.15 && quiet < loud * 0.35,
             qPrintable(QStringLiteral("%1 %2").arg(loud).arg(quiet)));
  }

  // "&Kopiuj status do schowka" from the tray menu puts the current title on
  // the clipboard.
  void copyStatus() {
    useOwnRadio();
    m_icy->setTitle("Łódź; kopia – Źródło");
    m_app = std::make_unique<e2e::EterofonProcess>(*m_box);
    QVERIFY(m_app->start());
    QString tray;
    QVERIFY(QTest::qWaitFor([&] { return !(tray = xwindow::trayIcon(m_app->pid())).isEmpty(); }, 10000));
    e2e::NotifyLog log;
    hotKey();
    QVERIFY(waitForBody(log, "Łódź; kopia – Źródło"));
    xwindow::click(xwindow::geometry(tray).center(), 3);
    QVERIFY(QTest::qWaitFor([&] { return xwindow::popupCount(m_app->pid()) == 1; }, 5000));
    QTest::qWait(300);
    xwindow::key("k");
    QVERIFY(
        QTest::qWaitFor([] { return QGuiApplication::clipboard()->text() == "Łódź; kopia – Źródło"; }, 5000));
  }

  // Quitting while the player waits for a server that never answers: the
  // program ends at once, saving as usual; also when the connection was
  // begun at launch for "/s".
  void quitWhileConnecting_data() {
    QTest::addColumn<bool>("autostart");
    QTest::newRow("hot key") << false;
    QTest::newRow("autostart") << true;
  }

  void quitWhileConnecting() {
    QFETCH(bool, autostart);
    m_icy->setMode(IcyServer::Mode::Silent);
    useOwnRadio();
    m_box->setSetting("OdtwarzajPrzyUruchamianiu", autostart ? 1 : 0);
    m_box->setSetting("CzasDoRozpoczecia", 0);
    QVERIFY(startProgram(autostart ? QStringList{QStringLiteral("/s")} : QStringList{}));
    if (!autostart)
      hotKey();
    QVERIFY(QTest::qWaitFor([&] { return m_icy->connections() == 1; }, 10000));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(m_app->terminate(5000));
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(m_app->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_app->exitCode(), 0);
    QCOMPARE(m_box->setting("CzasSluchania"), QStringLiteral("0"));
  }

  // The stored volume is heard, and a new connection starts at it.
  void storedVolume() {
    useOwnRadio();
    m_box->setSetting("PoziomGlosnosci", 100);
    QVERIFY(startProgram());
    hotKey();
    QVERIFY(m_tray->waitForHint(kNazwa + " (odtwarzanie: Test - Tytuł)"));
    const double loud = soundLevel();
    hotKey();
    QVERIFY(m_tray->waitForHint(kNazwa + " (zatrzymany)"));
    m_box->setSetting("PoziomGlosnosci", 25);
    hotKey();
    QVERIFY(m_tray->waitForHint(kNazwa + " (odtwarzanie: Test - Tytuł)"));
    QTest::qWait(200);
    const double quiet = soundLevel();
    QVERIFY2(quiet > loud * 0.15 && quiet < loud * 0.35,
             qPrintable(QStringLiteral("%1 %2").arg(loud).arg(quiet)));
  }
};

QTEST_MAIN(PlaybackE2E)
#include "tst_e2e_playback.moc"
