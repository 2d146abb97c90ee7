// NetworkWatcher against NetworkManager's D-Bus interface, served on a
// private bus (given as the system bus) by a stand-in that speaks the same
// protocol: the state it finds at start, each change, and NetworkManager
// going away.

#include "platform/session/networkwatcher.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

class TestNetworkWatcher : public QObject {
  Q_OBJECT

  QProcess m_bus;
  QProcess m_manager;

  void setState(const QByteArray& state) {
    m_manager.write(state + '\n');
    QVERIFY(m_manager.waitForReadyRead(5000));
    QCOMPARE(m_manager.readLine().trimmed(), QByteArray("ok"));
  }

private Q_SLOTS:
  void initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
      QSKIP("dbus-daemon is not installed");
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    QVERIFY(m_bus.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine(), 10000);
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_bus.readLine().trimmed());
  }

  void cleanupTestCase() {
    m_bus.terminate();
    m_bus.waitForFinished();
  }

  // NM_STATE_* values: asleep, disconnected, disconnecting and connecting
  // are no network yet; local, site and global all are one.
  void rule_data() {
    QTest::addColumn<uint>("state");
    QTest::addColumn<bool>("available");
    QTest::newRow("unknown") << 0u << true;
    QTest::newRow("asleep") << 10u << false;
    QTest::newRow("disconnected") << 20u << false;
    QTest::newRow("disconnecting") << 30u << false;
    QTest::newRow("connecting") << 40u << false;
    QTest::newRow("local") << 50u << true;
    QTest::newRow("site") << 60u << true;
    QTest::newRow("global") << 70u << true;
  }
  void rule() {
    QFETCH(uint, state);
    QFETCH(bool, available);
    QCOMPARE(NetworkWatcher::availableFor(state), available);
  }

  // Disconnected at start, then connected, then gone again; each change
  // told once. When NetworkManager goes away, nothing tells of a loss any
  // more: the network counts as there.
  void followsNetworkManager() {
    m_manager.start(QStringLiteral(ETEROFON_FAKE_NETWORKMANAGER), {QStringLiteral("20")});
    QVERIFY(m_manager.waitForReadyRead(10000));
    QCOMPARE(m_manager.readLine().trimmed(), QByteArray("ready"));
    NetworkWatcher watcher;
    QSignalSpy changes(&watcher, &NetworkWatcher::availabilityChanged);
    QTRY_COMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).toBool(), false);
    QVERIFY(!watcher.isAvailable());
    setState("70");
    QTRY_COMPARE(changes.count(), 2);
    QVERIFY(watcher.isAvailable());
    setState("60");
    setState("20");
    QTRY_COMPARE(changes.count(), 3);
    QVERIFY(!watcher.isAvailable());
    m_manager.closeWriteChannel();
    QVERIFY(m_manager.waitForFinished());
    QTRY_COMPARE(changes.count(), 4);
    QVERIFY(watcher.isAvailable());
  }
};

QTEST_GUILESS_MAIN(TestNetworkWatcher)
#include "tst_networkwatcher.moc"
