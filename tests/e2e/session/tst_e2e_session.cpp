// Playback through the system's sleep and the network's loss, as a listener
// meets them: stand-ins for logind and NetworkManager on a bus of the
// test's own, given to the program as its system bus; our own station; the
// tray hint read through our StatusNotifierItem host; the sound heard on
// the test desktop's null sink.

#include "e2e.h"
#include "icyserver.h"
#include "tinyhttpserver.h"

#include <QTest>

namespace {

const QString kNazwa = QStringLiteral("Eterofon");
const QString kSystemBus = QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS");

QString binPath(const QString& name) {
  return qEnvironmentVariable("ETEROFON_BIN_DIR") + QLatin1Char('/') + name;
}

void hotKey() {
  QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+F12")});
}

QString trayHint() {
  QProcess get;
  get.start(binPath(QStringLiteral("sni-host")), {QStringLiteral("get"), QStringLiteral("ToolTip")});
  get.waitForFinished(2000);
  return QString::fromUtf8(get.readAllStandardOutput()).trimmed();
}

bool waitForHint(const QString& hint, int ms = 15000) {
  return QTest::qWaitFor([&] { return trayHint() == hint; }, ms);
}

}  // namespace

class SessionTest : public QObject {
  Q_OBJECT

  std::unique_ptr<e2e::Sandbox> m_box;
  std::unique_ptr<e2e::PrivateBus> m_systemBus;
  std::unique_ptr<TinyHttpServer> m_web;
  std::unique_ptr<IcyServer> m_icy;
  std::unique_ptr<QProcess> m_trayHost;
  std::unique_ptr<e2e::EterofonProcess> m_app;
  QProcess* m_logind = nullptr;
  QProcess* m_network = nullptr;

  // Started with the hot key; plays once the station has its listener.
  bool startPlaying() {
    m_app = std::make_unique<e2e::EterofonProcess>(*m_box);
    m_app->setEnv(kSystemBus, m_systemBus->address());
    if (!m_app->start() || !waitForHint(kNazwa + " (zatrzymany)"))
      return false;
    hotKey();
    return QTest::qWaitFor([&] { return m_icy->connections() == 1; }, 15000) &&
           waitForHint(kNazwa + " (odtwarzanie: Test - Tytuł)") && e2e::heard();
  }

private Q_SLOTS:
  void init() {
    E2E_REQUIRE_DESKTOP();
    m_box = std::make_unique<e2e::Sandbox>();
    m_systemBus = std::make_unique<e2e::PrivateBus>();
    QVERIFY(m_systemBus->isValid());
    m_logind = m_systemBus->startService(binPath("logind-standin"), {}, kSystemBus);
    QVERIFY(m_logind);
    m_network = m_systemBus->startService(ETEROFON_FAKE_NETWORKMANAGER, {"70"}, kSystemBus);
    QVERIFY(m_network);
    m_web = std::make_unique<TinyHttpServer>();
    m_icy = std::make_unique<IcyServer>(qEnvironmentVariable("ETEROFON_SOURCE_DIR") +
                                        "/tests/data/playback/tone.mp3");
    m_web->route("/lista.pls", TinyHttpServer::page(
                                   200, "[playlist]\r\nNumberOfEntries=1\r\nFile1=" + m_icy->url() + "\r\n"));
    m_box->setSetting("UrlStrumien", QString::fromLatin1(m_web->url("/lista.pls")));
    m_trayHost = std::make_unique<QProcess>();
    m_trayHost->start(binPath("sni-host"), {"serve"});
    QVERIFY(m_trayHost->waitForReadyRead(5000));
    QCOMPARE(m_trayHost->readLine().trimmed(), QByteArray("ready"));
  }

  void cleanup() {
    if (m_app && QTest::currentTestFailed())
      qInfo("hint: %s; errors: %s", qPrintable(trayHint()), qPrintable(m_app->errorOutput()));
    if (m_app)
      m_app->terminate();
    m_app.reset();
    if (m_trayHost) {
      m_trayHost->terminate();
      m_trayHost->waitForFinished();
    }
    m_trayHost.reset();
    m_icy.reset();
    m_web.reset();
    m_systemBus.reset();
    m_box.reset();
  }

  // Playing: silence while the system sleeps, and on waking the station
  // again through a reconnection (a second connection of the same player),
  // with no failure shown. Stopped by the listener first: nothing starts.
  void sleepAndWake_data() {
    QTest::addColumn<bool>("playing");
    QTest::newRow("playing") << true;
    QTest::newRow("stopped") << false;
  }
  void sleepAndWake() {
    QFETCH(bool, playing);
    QVERIFY(startPlaying());
    e2e::NotifyLog log;
    if (!playing) {
      hotKey();
      QVERIFY(waitForHint(kNazwa + " (zatrzymany)"));
    }
    // Sleep waits for the player's delay lock, which it lets go once the
    // stream is cut, and takes again on waking.
    QVERIFY(QTest::qWaitFor([&] { return e2e::command(*m_logind, "locks") == "1"; }, 5000));
    QCOMPARE(e2e::command(*m_logind, "sleep"), QStringLiteral("ok"));
    if (playing)
      QVERIFY(waitForHint(kNazwa + " [wstrzymano na czas uśpienia]"));
    QVERIFY(QTest::qWaitFor([&] { return e2e::command(*m_logind, "locks") == "0"; }, 5000));
    QVERIFY(e2e::silent());
    QCOMPARE(e2e::command(*m_logind, "wake"), QStringLiteral("ok"));
    QVERIFY(QTest::qWaitFor([&] { return e2e::command(*m_logind, "locks") == "1"; }, 5000));
    if (!playing) {
      QTest::qWait(3000);
      QCOMPARE(m_icy->connections(), 1);
      QCOMPARE(trayHint(), kNazwa + " (zatrzymany)");
      QVERIFY(e2e::silent());
      return;
    }
    QVERIFY(QTest::qWaitFor([&] { return m_icy->connections() == 2; }, 10000));
    QVERIFY(waitForHint(kNazwa + " (odtwarzanie: Test - Tytuł)"));
    QVERIFY(e2e::heard());
    QVERIFY(!log.bodies().join('|').contains("Nie można otworzyć strumienia"));
  }

  // The network goes away and the station with it: the player waits for the
  // network (no tries used up, no failure) and plays again once it is back.
  void networkLossAndReturn() {
    QVERIFY(startPlaying());
    e2e::NotifyLog log;
    QCOMPARE(e2e::command(*m_network, "20"), QStringLiteral("ok"));
    m_icy->setDown(true);
    QVERIFY(waitForHint(kNazwa + " [czekam na połączenie z siecią...]", 20000));
    QVERIFY(e2e::silent());
    m_icy->setDown(false);
    QCOMPARE(e2e::command(*m_network, "70"), QStringLiteral("ok"));
    QVERIFY(QTest::qWaitFor([&] { return m_icy->connections() == 2; }, 10000));
    QVERIFY(waitForHint(kNazwa + " (odtwarzanie: Test - Tytuł)"));
    QVERIFY(e2e::heard());
    QVERIFY(!log.bodies().join('|').contains("Nie można otworzyć strumienia"));
  }
};

QTEST_GUILESS_MAIN(SessionTest)
#include "tst_e2e_session.moc"
