// PolaczenieInternetowe against NetworkManager's D-Bus interface, served on a
// private bus by a stand-in that speaks the same protocol.

#include "core/metody.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

class TestPolaczenie : public QObject {
  Q_OBJECT

private:
  QProcess m_bus;
  QProcess m_manager;

  void setState(const QByteArray& state) {
    m_manager.write(state + '\n');
    QVERIFY(m_manager.waitForReadyRead(5000));
    QCOMPARE(m_manager.readLine().trimmed(), QByteArray("ok"));
  }

private Q_SLOTS:
  void initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
      QSKIP("dbus-daemon is not installed");
    }
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    QVERIFY(m_bus.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine(), 10000);
    const QByteArray address = m_bus.readLine().trimmed();
    // Both this process and the stand-in take the private bus as the system bus.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
  }

  void cleanupTestCase() {
    m_manager.closeWriteChannel();
    m_manager.waitForFinished();
    m_bus.terminate();
    m_bus.waitForFinished();
  }

  void noNetworkManagerMeansConnected() { QVERIFY(PolaczenieInternetowe()); }

  void followsNetworkManagersState() {
    m_manager.start(QStringLiteral(ETEROFON_FAKE_NETWORKMANAGER), {QStringLiteral("20")});
    QVERIFY(m_manager.waitForReadyRead(10000));
    QCOMPARE(m_manager.readLine().trimmed(), QByteArray("ready"));
    QVERIFY(!PolaczenieInternetowe());  // disconnected
    setState("70");
    QTRY_VERIFY(PolaczenieInternetowe());  // connected globally
    setState("20");
    QTRY_VERIFY(!PolaczenieInternetowe());  // disconnected again
    // A working connection whose check of the internet fails or is blocked
    // still counts: the station may be on the listener's own network.
    setState("50");
    QTRY_VERIFY(PolaczenieInternetowe());  // local network only
    setState("20");
    QTRY_VERIFY(!PolaczenieInternetowe());
    setState("60");
    QTRY_VERIFY(PolaczenieInternetowe());  // site only
    setState("0");
    QTRY_VERIFY(PolaczenieInternetowe());  // NetworkManager cannot tell
  }
};

QTEST_GUILESS_MAIN(TestPolaczenie)
#include "tst_polaczenie.moc"
