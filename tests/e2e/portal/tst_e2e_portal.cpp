// The hot key where no X server grab exists: the program asks the desktop
// portal for Ctrl+Alt+F12 (a stand-in speaking the real interface on a bus
// of the test's own), and the portal's Activated starts and stops playback
// as the key does; with no portal, or one that says no, the balloon tells
// the listener. The program runs on the offscreen platform, which has no
// X display to grab on; a real notification daemon on the same bus shows
// the balloons.

#include "e2e.h"
#include "icyserver.h"
#include "tinyhttpserver.h"

#include <QFile>
#include <QTest>

namespace {

const QString kHotKeyRefused = QStringLiteral("Nie można zarezerwować gorącego klawisza (Ctrl+Alt+F12)");

QString binPath(const QString& name) {
  return qEnvironmentVariable("ETEROFON_BIN_DIR") + QLatin1Char('/') + name;
}

QString readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

class PortalTest : public QObject {
  Q_OBJECT

  std::unique_ptr<e2e::Sandbox> m_box;
  std::unique_ptr<e2e::PrivateBus> m_bus;
  std::unique_ptr<TinyHttpServer> m_web;
  std::unique_ptr<IcyServer> m_icy;
  std::unique_ptr<e2e::EterofonProcess> m_app;
  QString m_notifyLog;

  // The program on the private bus, without an X display, playing our own
  // station; started once the bus has its notification daemon.
  bool startProgram() {
    m_app = std::make_unique<e2e::EterofonProcess>(*m_box);
    m_app->setEnv(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address());
    m_app->setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return m_app->startDetached();
  }

private Q_SLOTS:
  void init() {
    E2E_REQUIRE_DESKTOP();
    m_box = std::make_unique<e2e::Sandbox>();
    m_bus = std::make_unique<e2e::PrivateBus>();
    QVERIFY(m_bus->isValid());
    m_notifyLog = m_bus->startNotifications();
    QVERIFY(!m_notifyLog.isEmpty());
    m_web = std::make_unique<TinyHttpServer>();
    m_icy = std::make_unique<IcyServer>(qEnvironmentVariable("ETEROFON_SOURCE_DIR") +
                                        "/tests/data/playback/tone.mp3");
    m_web->route("/lista.pls", TinyHttpServer::page(
                                   200, "[playlist]\r\nNumberOfEntries=1\r\nFile1=" + m_icy->url() + "\r\n"));
    m_box->setSetting("UrlStrumien", QString::fromLatin1(m_web->url("/lista.pls")));
  }

  void cleanup() {
    if (m_app && QTest::currentTestFailed())
      qInfo("program's errors: %s; balloons: %s", qPrintable(m_app->errorOutput()),
            qPrintable(e2e::bodies(e2e::NotifyLog::parse(readAll(m_notifyLog))).join(" | ")));
    if (m_app)
      m_app->terminate();
    m_app.reset();
    m_icy.reset();
    m_web.reset();
    m_bus.reset();
    m_box.reset();
  }

  // The portal binds the key with Ctrl+Alt+F12 as the preferred trigger;
  // each activation toggles playback (sound on the sink, then silence and
  // the stop's balloon); no refusal is shown; the session ends with the
  // program.
  void portalKeyTogglesPlayback() {
    QProcess* portal = m_bus->startService(binPath("portal-standin"), {"accept"}, "DBUS_SESSION_BUS_ADDRESS");
    QVERIFY(portal);
    e2e::NotifyLog log(m_notifyLog);
    QVERIFY(startProgram());
    QCOMPARE(e2e::nextLine(*portal, 15000), QStringLiteral("bound toggle-playback CTRL+ALT+F12"));

    QCOMPARE(e2e::command(*portal, "activate"), QStringLiteral("ok"));
    QVERIFY(QTest::qWaitFor([&] { return m_icy->connections() == 1; }, 15000));
    QVERIFY(e2e::heard());
    QCOMPARE(e2e::command(*portal, "activate"), QStringLiteral("ok"));
    QVERIFY(QTest::qWaitFor([&] { return log.bodies().contains("Zatrzymano odtwarzanie"); }, 10000));
    QVERIFY(e2e::silent());
    QVERIFY(!log.bodies().contains(kHotKeyRefused));

    QVERIFY(m_app->terminate());
    QCOMPARE(m_app->exitCode(), 0);
    QCOMPARE(e2e::nextLine(*portal), QStringLiteral("closed"));
  }

  // No portal on the bus, or one whose user says no: the balloon, and the
  // program goes on.
  void refusedKeyIsReported_data() {
    QTest::addColumn<bool>("portalRuns");
    QTest::newRow("no portal") << false;
    QTest::newRow("portal refuses") << true;
  }
  void refusedKeyIsReported() {
    QFETCH(bool, portalRuns);
    if (portalRuns)
      QVERIFY(m_bus->startService(binPath("portal-standin"), {"refuse"}, "DBUS_SESSION_BUS_ADDRESS"));
    e2e::NotifyLog log(m_notifyLog);
    QVERIFY(startProgram());
    QVERIFY(QTest::qWaitFor([&] { return log.bodies().contains(kHotKeyRefused); }, 15000));
    QCOMPARE(log.notifications().first().summary, QStringLiteral("Eterofon"));
    QVERIFY(m_app->isRunning());
  }
};

QTEST_GUILESS_MAIN(PortalTest)
#include "tst_e2e_portal.moc"
