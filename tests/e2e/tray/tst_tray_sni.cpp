// The tray icon on a StatusNotifierItem host, which has no double click:
// it calls Activate once per click. Our sni-host stands in for the panel.
// One activation shows or hides the window after the click delay; two in
// quick succession toggle playback and leave the window as it is.

#include "e2e.h"
#include "xwindow.h"

#include <QElapsedTimer>
#include <QProcess>

#include <memory>

namespace {

const QString Stopped = QStringLiteral(ETEROFON_PROGRAM_NAME " (zatrzymany)");

QString sniHost() {
  return qEnvironmentVariable("ETEROFON_BIN_DIR") + QStringLiteral("/sni-host");
}

QString trayHint() {
  return e2e::run(sniHost(), {QStringLiteral("get"), QStringLiteral("ToolTip")})
      .value_or(QString())
      .trimmed();
}

// `count` activations sent back to back, as the panel passes on clicks.
bool activate(int count) {
  return e2e::run(sniHost(), {QStringLiteral("call"), QStringLiteral("Activate"), QStringLiteral("10"),
                              QStringLiteral("10"), QString::number(count)})
      .has_value();
}

bool stationRuns() {
  return !qEnvironmentVariable("ETEROFON_STATION_DIR").isEmpty() &&
         e2e::run(QStringLiteral("curl"),
                  {QStringLiteral("-sf"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                   QStringLiteral("http://127.0.0.1:%1/zefirada.pls")
                       .arg(qEnvironmentVariable("ETEROFON_STATION_PORT", QStringLiteral("18000")))})
             .has_value();
}

}  // namespace

class TraySniTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void init();
  void cleanup();
  void oneActivationShowsAfterTheDelayAndHides();
  void twoActivationsTogglePlaybackOnly();

private:
  bool launch();
  bool hidden() const { return !xwindow::isViewable(m_window); }

  std::unique_ptr<QProcess> m_host;
  std::unique_ptr<e2e::Sandbox> m_box;
  std::unique_ptr<e2e::EterofonProcess> m_app;
  QString m_window;
};

void TraySniTest::init() {
  E2E_REQUIRE_DESKTOP();
  m_box = std::make_unique<e2e::Sandbox>();
  // The host must own the watcher's name before the program starts: Qt
  // chooses between StatusNotifierItem and XEmbed once.
  m_host = std::make_unique<QProcess>();
  m_host->start(sniHost(), {QStringLiteral("serve")});
  QVERIFY(m_host->waitForReadyRead(10000));
  QCOMPARE(m_host->readLine().trimmed(), QByteArray("ready"));
}

void TraySniTest::cleanup() {
  if (m_app) {
    m_app->terminate();
  }
  m_app.reset();
  if (m_host) {
    m_host->terminate();
    m_host->waitForFinished();
  }
  m_host.reset();
  m_box.reset();
}

bool TraySniTest::launch() {
  const QString port = qEnvironmentVariable("ETEROFON_STATION_PORT", QStringLiteral("18000"));
  m_box->setSetting(QStringLiteral("UrlStrumien"),
                    QStringLiteral("http://127.0.0.1:%1/zefirada.pls").arg(port));
  m_app = std::make_unique<e2e::EterofonProcess>(*m_box);
  m_app->setEnv(QStringLiteral("ETEROFON_AUDIO_SINK"), QStringLiteral("null"));
  if (!m_app->start()) {
    qWarning("eterofon did not start: %s", qPrintable(m_app->errorOutput()));
    return false;
  }
  // The item is registered and carries the hint.
  const bool ready = e2e::waitUntil([this] {
    m_window = xwindow::mainWindow(m_app->pid());
    return !m_window.isEmpty() && trayHint() == Stopped;
  });
  if (!ready) {
    qWarning("window '%s', hint '%s'", qPrintable(m_window), qPrintable(trayHint()));
  }
  return ready && hidden();
}

void TraySniTest::oneActivationShowsAfterTheDelayAndHides() {
  QVERIFY(launch());
  QElapsedTimer clock;
  clock.start();
  QVERIFY(activate(1));
  QVERIFY(e2e::waitUntil([this] { return !hidden(); }, 5000));
  QVERIFY2(clock.elapsed() >= 500, "shown before its 500 ms");

  QTest::qWait(600);  // not a double click
  QVERIFY(activate(1));
  QVERIFY(e2e::waitUntil([this] { return hidden(); }, 5000));
  QCOMPARE(trayHint(), Stopped);
}

void TraySniTest::twoActivationsTogglePlaybackOnly() {
  if (!stationRuns()) {
    QSKIP("needs the demo station (station/station.sh start)");
  }
  QVERIFY(launch());
  e2e::NotifyLog log;
  QVERIFY(activate(2));
  QVERIFY(log.waitForNotifications(1, 15000));
  QVERIFY(e2e::waitUntil([] { return trayHint() != Stopped; }, 15000));
  QTest::qWait(800);
  QVERIFY(hidden());

  // Shown, the window stays shown through a double click too.
  QTest::qWait(600);
  QVERIFY(activate(1));
  QVERIFY(e2e::waitUntil([this] { return !hidden(); }, 5000));
  QTest::qWait(600);
  log.mark();
  QVERIFY(activate(2));
  QVERIFY(
      e2e::waitUntil([&] { return log.bodies().contains(QStringLiteral("Zatrzymano odtwarzanie")); }, 10000));
  QVERIFY(e2e::waitUntil([] { return trayHint() == Stopped; }, 5000));
  QTest::qWait(800);
  QVERIFY(!hidden());
}

QTEST_MAIN(TraySniTest)
#include "tst_tray_sni.moc"
