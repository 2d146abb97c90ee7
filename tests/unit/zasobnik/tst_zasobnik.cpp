// The tray layer on a real session bus: the icon registered with a real
// StatusNotifierItem host (sni-host), balloons sent to a notification
// service of our own.
#include "notificationserver.h"
#include "platform/zasobnik/trayicon.h"
#include "platform/zasobnik/traytexts.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <QTextDocument>

using zasobnik::BalloonIcon;
using zasobnik::TrayIcon;

namespace {

// Checks the tray layer from its two outer ends: what a tray host reads and clicks, and what a
// notification service receives. main() brings up a private bus and sni-host first, then qExec
// runs the slots in the order they are declared. The host tests share the one TrayIcon made in
// initTestCase, while each balloon test makes its own. Which way a balloon goes depends on who
// owns NotificationsName, so a balloon test starts with ownNotifications() or
// releaseNotifications(). Most checks wait in the event loop, because the tray and the fake
// service both live in this process.
const QString NotificationsName = QStringLiteral("org.freedesktop.Notifications");

QString binDir() {
  return qEnvironmentVariable("ETEROFON_BIN_DIR");
}

// Runs the host's client while this process keeps answering the bus, since
// the client asks our own tray item.
QString host(const QStringList& arguments) {
  QProcess client;
  client.start(binDir() + QStringLiteral("/sni-host"), arguments);
  QDeadlineTimer deadline(10000);
  // waitForFinished() would block the event loop, and the client would wait for an answer that
  // this process could not give. If the client fails to start, the loop ends at once and the
  // result is empty. After 10 seconds the result is whatever was printed so far, which is why
  // callers repeat the question with QTRY macros.
  while (client.state() != QProcess::NotRunning && !deadline.hasExpired()) {
    QTest::qWait(10);
  }
  return QString::fromUtf8(client.readAllStandardOutput()).trimmed();
}

QIcon square(QColor colour) {
  QPixmap pixmap(48, 48);
  pixmap.fill(colour);
  return QIcon(pixmap);
}

}  // namespace

class TrayLayerTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase();
  void cleanupTestCase();
  void hintAndIconReachTheHost();
  void clicksFromTheHost();
  void balloon_data();
  void balloon();
  void balloonsReplaceEachOtherAndHide();
  void plainTextServiceGetsTheTextAsIs();
  void withoutServiceFallsBackToQt();
  void fallbackTextShownAsWritten_data();
  void fallbackTextShownAsWritten();

private:
  void ownNotifications(bool readsMarkup);
  void releaseNotifications();

  // QDBusConnection has no default constructor, so the member starts with a placeholder name until
  // initTestCase assigns the real connection.
  QDBusConnection m_serverBus{QString()};
  // Owned here and deleted by hand. It is non-null only between ownNotifications() and the next
  // releaseNotifications().
  NotificationServer* m_server = nullptr;
  // A child of the test object, used by the tests that talk to sni-host. Its hint and icon index
  // carry over from one test to the next.
  TrayIcon* m_tray = nullptr;
};

void TrayLayerTest::initTestCase() {
  // A separate connection gives the fake service its own unique name on the bus, apart from the
  // default session connection.
  m_serverBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("server"));
  QVERIFY(m_serverBus.isConnected());
  m_tray = new TrayIcon(this);
  m_tray->setIcons({square(Qt::red), square(Qt::green)});
  m_tray->setHint(QStringLiteral("Eterofon (zatrzymany)"));
  m_tray->setVisible(true);
  QProcess waiter;
  waiter.start(binDir() + QStringLiteral("/sni-host"), {QStringLiteral("wait"), QStringLiteral("10")});
  // Waiting through QTRY keeps the event loop turning, so the tray can finish registering while
  // the waiter looks for it. The exit code means something only once the process has ended.
  QTRY_VERIFY_WITH_TIMEOUT(waiter.state() == QProcess::NotRunning, 12000);
  QCOMPARE(waiter.exitCode(), 0);
}

void TrayLayerTest::cleanupTestCase() {
  releaseNotifications();
}

void TrayLayerTest::ownNotifications(bool readsMarkup) {
  // Dropping the former server first frees the object path and the name. It also gives each test
  // and each data row a server with an empty record of calls.
  releaseNotifications();
  m_server = new NotificationServer(m_serverBus, readsMarkup);
  // The name is claimed after the server exists, so whoever sees an owner of the name finds the
  // server already made.
  QVERIFY(m_serverBus.registerService(NotificationsName));
}

// Does nothing when no server is held, so it may be called repeatedly, as cleanupTestCase does
// after a test that has already released it. The object leaves the bus before it is deleted, so no
// call can reach a dead server.
void TrayLayerTest::releaseNotifications() {
  if (m_server != nullptr) {
    m_serverBus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    m_serverBus.unregisterService(NotificationsName);
    delete m_server;
    m_server = nullptr;
  }
}

void TrayLayerTest::hintAndIconReachTheHost() {
  const QString name = QStringLiteral("Eterofon (odtwarzanie: ");
  // The text has 23 + 200 + 1 = 224 UTF-16 units, and 127 of them must survive: the 23 of the
  // prefix and 104 times ż. As ż takes two bytes in UTF-8, a limit counted in bytes would fail
  // here.
  const QString longTitle = name + QString(200, u'ż') + u')';
  m_tray->setHint(longTitle);
  QCOMPARE(m_tray->hint().size(), 127);
  QTRY_COMPARE(host({QStringLiteral("get"), QStringLiteral("ToolTip")}), longTitle.left(127));

  m_tray->setIconIndex(0);
  // Waits for a first non-empty answer, since an empty one kept as the reference would make the
  // comparison with the second icon pass for nothing. The pixmap text is not interpreted: it must
  // change with index 1 and come back with index 0.
  QTRY_VERIFY(!host({QStringLiteral("get"), QStringLiteral("IconPixmap")}).isEmpty());
  const QString stopped = host({QStringLiteral("get"), QStringLiteral("IconPixmap")});
  m_tray->setIconIndex(1);
  QTRY_VERIFY(host({QStringLiteral("get"), QStringLiteral("IconPixmap")}) != stopped);
  QCOMPARE(m_tray->iconIndex(), 1);
  m_tray->setIconIndex(0);
  QTRY_COMPARE(host({QStringLiteral("get"), QStringLiteral("IconPixmap")}), stopped);

  // The host takes the hint as plain text: markup in it arrives as written.
  const QString markup = QStringLiteral("Rock & <b>Roll</b> <img src=/dev/zero>");
  m_tray->setHint(markup);
  QTRY_COMPARE(host({QStringLiteral("get"), QStringLiteral("ToolTip")}), markup);

  m_tray->setHint(QStringLiteral("Eterofon (zatrzymany)"));
  QTRY_COMPARE(host({QStringLiteral("get"), QStringLiteral("ToolTip")}),
               QStringLiteral("Eterofon (zatrzymany)"));
}

// Every press is announced before the click or the menu request it leads to.
void TrayLayerTest::clicksFromTheHost() {
  QStringList order;
  connect(m_tray, &TrayIcon::pressed, this, [&] { order << QStringLiteral("pressed"); });
  connect(m_tray, &TrayIcon::clicked, this, [&] { order << QStringLiteral("clicked"); });
  connect(m_tray, &TrayIcon::contextMenuRequested, this, [&] { order << QStringLiteral("menu"); });

  host({QStringLiteral("call"), QStringLiteral("Activate"), QStringLiteral("10"), QStringLiteral("10")});
  QTRY_COMPARE(order, (QStringList{QStringLiteral("pressed"), QStringLiteral("clicked")}));
  host({QStringLiteral("call"), QStringLiteral("ContextMenu"), QStringLiteral("10"), QStringLiteral("10")});
  // Two entries are left from Activate, and ContextMenu must add two more. Waiting for the count
  // first lets mid(2) look at the new pair alone.
  QTRY_COMPARE(order.size(), 4);
  QCOMPARE(order.mid(2), (QStringList{QStringLiteral("pressed"), QStringLiteral("menu")}));
  // The lambdas hold a reference to the local list, so they must be gone before it is. Having
  // passed this as their context object lets this call find them.
  disconnect(m_tray, nullptr, this, nullptr);
}

void TrayLayerTest::balloon_data() {
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("icon");
  QTest::addColumn<int>("seconds");
  QTest::addColumn<bool>("showInformation");
  QTest::addColumn<bool>("sent");
  QTest::addColumn<QString>("summary");
  QTest::addColumn<QString>("body");
  QTest::addColumn<QString>("appIcon");
  QTest::addColumn<int>("timeout");

  const QString info = QStringLiteral("dialog-information");
  const QString error = QStringLiteral("dialog-error");
  // The enum travels as an int and balloon() casts it back, so the column needs no metatype for
  // it.
  const int i = int(BalloonIcon::Information);
  const int e = int(BalloonIcon::Error);
  QTest::newRow("information") << "Eterofon"
                               << "Zatrzymano odtwarzanie" << i << 3 << true << true << "Eterofon"
                               << "Zatrzymano odtwarzanie" << info << 3000;
  // The last four columns are fillers: balloon() returns before it reads them when sent is false.
  QTest::newRow("information not wanted") << "Eterofon"
                                          << "Zatrzymano odtwarzanie" << i << 3 << false << false << ""
                                          << ""
                                          << "" << 0;
  QTest::newRow("error always shown")
      << "Eterofon"
      << "Nie wykryłem dostępu do internetu" << e << 5 << false << true << "Eterofon"
      << "Nie wykryłem dostępu do internetu" << error << 5000;
  QTest::newRow("a title is never markup")
      << "Eterofon"
      << "<b>Rock & Roll</b> <a href='x'>" << i << 3 << true << true << "Eterofon"
      << "&lt;b&gt;Rock &amp; Roll&lt;/b&gt; &lt;a href='x'&gt;" << info << 3000;
  QTest::newRow("carriage return becomes a line break")
      << "Eterofon"
      << "Nie można otworzyć strumienia (kod błędu: 40)\rSpróbuj ponownie za kilka minut" << e << 3 << true
      << true << "Eterofon"
      << "Nie można otworzyć strumienia (kod błędu: 40)\nSpróbuj ponownie za kilka minut" << error << 3000;
  // Seconds become milliseconds, 3 giving 3000, but 0 must become -1, not 0, which in the
  // notification protocol means that the balloon never expires.
  QTest::newRow("no display time: the service decides") << "Eterofon"
                                                        << "x" << i << 0 << true << true << "Eterofon"
                                                        << "x" << info << -1;
  // The title goes from 70 to 63 characters. The text has 254 + 3 = 257 and is cut to 255, which
  // leaves one ampersand, and only then does that become &amp;. Escaping first would let the cut
  // fall inside an entity and leave a bare ampersand.
  QTest::newRow("long texts cut, then escaped")
      << QString(70, u'T') << QString(254, u'ą') + QStringLiteral("&&&") << i << 3 << true << true
      << QString(63, u'T') << QString(254, u'ą') + QStringLiteral("&amp;") << info << 3000;
}

void TrayLayerTest::balloon() {
  QFETCH(QString, title);
  QFETCH(QString, text);
  QFETCH(int, icon);
  QFETCH(int, seconds);
  QFETCH(bool, showInformation);
  QFETCH(bool, sent);
  ownNotifications(true);
  // A new TrayIcon for each row has no earlier balloon to replace, hence the replacesId of 0
  // expected below.
  TrayIcon tray;
  QSignalSpy shown(&tray, &TrayIcon::balloonShown);
  tray.showBalloon(title, text, BalloonIcon(icon), seconds, showInformation);
  if (!sent) {
    // A call that must not come cannot be waited for, so a wrong one gets 300 ms to arrive.
    QTest::qWait(300);
    QVERIFY(m_server->notified.isEmpty());
    QCOMPARE(shown.size(), 0);
    return;
  }
  QTRY_COMPARE(shown.size(), 1);
  // Compared without a further wait: by the time balloonShown is emitted, the service must already
  // have the call.
  QCOMPARE(m_server->notified.size(), 1);
  const NotifyCall call = m_server->notified.first();
  QCOMPARE(call.appName, QCoreApplication::applicationName());
  QCOMPARE(call.replacesId, 0u);
  QTEST(call.summary, "summary");
  QTEST(call.body, "body");
  QTEST(call.appIcon, "appIcon");
  QTEST(call.timeout, "timeout");
}

void TrayLayerTest::balloonsReplaceEachOtherAndHide() {
  ownNotifications(true);
  TrayIcon tray;
  QSignalSpy shown(&tray, &TrayIcon::balloonShown);
  // The three balloons are requested without a pause, so the later ones may not rely on the caller
  // waiting for the first to be shown.
  tray.showBalloon(QStringLiteral("Eterofon"), QStringLiteral("Zefirada"), BalloonIcon::Information, 3, true);
  tray.showBalloon(QStringLiteral("Eterofon"), QStringLiteral("bitrate: 128"), BalloonIcon::Information, 3,
                   true);
  tray.showBalloon(QStringLiteral("Eterofon"), QStringLiteral("Artist - Song"), BalloonIcon::Information, 3,
                   true);
  QTRY_COMPARE(shown.size(), 3);
  QCOMPARE(m_server->notified.at(0).replacesId, 0u);
  // In the protocol 0 asks for a new notification, and any other value names the one to replace.
  // The second and third must carry the same id, so that a single balloon is on screen and a
  // single close removes it.
  const uint id = m_server->notified.at(1).replacesId;
  QVERIFY(id != 0);
  QCOMPARE(m_server->notified.at(2).replacesId, id);
  tray.hideBalloon();
  QTRY_COMPARE(m_server->closed, QList<uint>{id});
  // With nothing left to hide, a second call must send no further close request.
  tray.hideBalloon();
  QTest::qWait(200);
  QCOMPARE(m_server->closed.size(), 1);
}

void TrayLayerTest::plainTextServiceGetsTheTextAsIs() {
  // With markup not read, escaping would show up as &amp; on the screen, so the body must differ
  // from what balloon() expects.
  ownNotifications(false);
  TrayIcon tray;
  tray.showBalloon(QStringLiteral("Eterofon"), QStringLiteral("Rock & <Roll>"), BalloonIcon::Information, 3,
                   true);
  QTRY_COMPARE(m_server->notified.size(), 1);
  QCOMPARE(m_server->notified.first().body, QStringLiteral("Rock & <Roll>"));
}

void TrayLayerTest::withoutServiceFallsBackToQt() {
  releaseNotifications();
  // The name was given up on the other connection, so the bus itself is asked until it reports no
  // owner.
  QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(NotificationsName).value());
  TrayIcon tray;
  tray.setIcons({square(Qt::red)});
  tray.setVisible(true);
  QSignalSpy shown(&tray, &TrayIcon::balloonShown);
  tray.showBalloon(QStringLiteral("Eterofon"), QStringLiteral("Zatrzymano odtwarzanie"),
                   BalloonIcon::Information, 3, true);
  // No wait here: on this path balloonShown must be emitted before showBalloon() returns. The
  // second call, with information not wanted, must leave the count at 1.
  QCOMPARE(shown.size(), 1);
  tray.showBalloon(QStringLiteral("Eterofon"), QStringLiteral("Zatrzymano odtwarzanie"),
                   BalloonIcon::Information, 3, false);
  QCOMPARE(shown.size(), 1);
}

// What Qt's own balloon shows of a text: markup in it is shown, not obeyed.
void TrayLayerTest::fallbackTextShownAsWritten_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("shown");
  QTest::newRow("plain") << "Zatrzymano odtwarzanie"
                         << "Zatrzymano odtwarzanie";
  QTest::newRow("tags and ampersand") << "Rock & <b>Roll</b> &amp;"
                                      << "Rock & <b>Roll</b> &amp;";
  // A lone carriage return and a CR LF pair each give exactly one line break.
  QTest::newRow("line breaks") << "kod błędu: 20)\rSpróbuj\r\nponownie"
                               << "kod błędu: 20)\nSpróbuj\nponownie";
  // The limit counts the characters of the original text. Each < grows to several characters when
  // escaped, so cutting afterwards would keep fewer of them.
  QTest::newRow("cut before escaping") << QString(300, u'<') << QString(zasobnik::BalloonTextLimit, u'<');
}

void TrayLayerTest::fallbackTextShownAsWritten() {
  QFETCH(QString, text);
  QFETCH(QString, shown);
  const QString out = zasobnik::fallbackBalloonText(text, zasobnik::BalloonTextLimit);
  // Qt uses this guess where a text's format is left automatic. Were the answer no, the escaped
  // entities would appear literally, even for a text without any markup.
  QVERIFY(Qt::mightBeRichText(out));
  QTextDocument document;
  document.setHtml(out);
  QCOMPARE(document.toPlainText().replace(QChar::LineSeparator, u'\n'), shown);
}

// A private session bus that starts no services by itself, and the tray
// host, both running before Qt decides how to show tray icons.
int main(int argc, char** argv) {
  QTemporaryFile config;
  if (!config.open()) {
    return 1;
  }
  config.write(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
  // The daemon opens the file by name, so buffered text must be on disk before it starts.
  config.flush();
  QProcess bus;
  // Without forking the daemon stays our direct child, so the kill at the end reaches it. The
  // address it prints on standard output is also the sign that it has started.
  bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                            QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
  if (!bus.waitForReadyRead(10000)) {
    qCritical("cannot start a session bus");
    return 1;
  }
  // Must come before sni-host starts, which inherits the environment, and before QApplication is
  // made, so that both use the private bus.
  qputenv("DBUS_SESSION_BUS_ADDRESS", bus.readLine().trimmed());
  QProcess host;
  host.start(binDir() + QStringLiteral("/sni-host"), {QStringLiteral("serve")});
  if (!host.waitForReadyRead(10000) || !host.readLine().startsWith("ready")) {
    qCritical("cannot start sni-host");
    return 1;
  }
  int result = 0;
  {
    // This scope destroys the test object with its tray, and then the application, while the host
    // and the bus still run.
    QApplication app(argc, argv);
    // balloon() compares the appName of each notification with this name.
    app.setApplicationName(QStringLiteral("eterofon-tests"));
    TrayLayerTest test;
    result = QTest::qExec(&test, argc, argv);
  }
  host.kill();
  host.waitForFinished();
  bus.kill();
  bus.waitForFinished();
  return result;
}

#include "tst_zasobnik.moc"
