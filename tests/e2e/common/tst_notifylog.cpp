/*
 * Checks NotifyLog in two ways: its parsers against a stored capture with known values, which
 * needs no desktop, and the whole path with a notification sent over the real session bus.
 */
#include "e2e.h"

#include <QDir>
#include <QFile>

class NotifyLogTest : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void parsesCapture() {
    QFile file(QDir(qEnvironmentVariable("ETEROFON_SOURCE_DIR"))
                   .filePath(QStringLiteral("tests/data/e2e/notify.log")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const QList<e2e::Notification> all = e2e::NotifyLog::parse(text);
    // QCOMPARE leaves the test on a mismatch, so the indexing below stays in range.
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[0].appName, QStringLiteral("Eterofon"));
    QCOMPARE(all[0].summary, QStringLiteral("Tytuł \"x\""));
    QCOMPARE(all[0].body, QStringLiteral("linia1\nlinia2"));
    QCOMPARE(all[0].urgency, 2);
    QCOMPARE(all[0].expireTimeout, 3000);
    // QCOMPARE on doubles is relative, about one part in 10^12: here a difference under 0.0018 s
    // still passes.
    QCOMPARE(all[0].time, 1797334045.894098);
    QCOMPARE(all[1].replacesId, 7u);
    // Each call gets the answer sent to its own caller and serial.
    QCOMPARE(all[0].id, 7u);
    // The second call replaces notification 7, and the server answers with the same id.
    QCOMPARE(all[1].id, 7u);
    QCOMPARE(all[1].icon, QStringLiteral("dialog-information"));
    QCOMPARE(all[1].body, QString());
    QCOMPARE(all[1].actions, (QStringList{QStringLiteral("default"), QStringLiteral("Otwórz")}));
    QCOMPARE(all[1].urgency, -1);
    QCOMPARE(all[1].expireTimeout, -1);
    QCOMPARE(e2e::NotifyLog::parseClosed(text), QList<quint32>{7});
    const QList<e2e::Closing> closings = e2e::NotifyLog::parseClosings(text);
    QCOMPARE(closings.size(), 1);
    QCOMPARE(closings[0].time, 1797334046.5);
  }

  void seesLiveNotifications() {
    E2E_REQUIRE_DESKTOP();
    // Built before the call is sent, since it counts only what is captured later.
    e2e::NotifyLog log;
    QVERIFY(e2e::run(
        QStringLiteral("gdbus"),
        {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
         QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("--object-path"),
         QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("--method"),
         QStringLiteral("org.freedesktop.Notifications.Notify"), QStringLiteral("Eterofon"),
         QStringLiteral("0"), QString(), QStringLiteral("Próba"), QStringLiteral("Zażółć \"gęślą\"\njaźń"),
         QStringLiteral("[]"), QStringLiteral("{'urgency': <byte 1>}"), QStringLiteral("2500")}));
    // Another process writes the capture, so gdbus may return before the text is there, and last()
    // needs a list that is not empty.
    QVERIFY(log.waitForNotifications(1));
    const e2e::Notification n = log.notifications().last();
    QCOMPARE(n.summary, QStringLiteral("Próba"));
    QCOMPARE(n.body, QStringLiteral("Zażółć \"gęślą\"\njaźń"));
    QCOMPARE(n.urgency, 1);
    QCOMPARE(n.expireTimeout, 2500);
    // The id comes with the server's reply, a separate message, so the entry can first appear with
    // id 0. The log is read afresh because `n` is an earlier copy.
    QVERIFY(e2e::waitUntil([&] { return log.notifications().last().id != 0; }));
    log.mark();
    QVERIFY(log.notifications().isEmpty());
  }
};

QTEST_GUILESS_MAIN(NotifyLogTest)
#include "tst_notifylog.moc"
