// The update check and the installer hand-off against a real HTTP server.

#include "core/rejestr.h"
#include "feeds/installerdownload.h"
#include "feeds/updatecheck.h"
#include "platform/pobieracz/downloader.h"
#include "tinyhttpserver.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kKlucz = QStringLiteral("EterofonUpdateTest");
const QString kWersja = QStringLiteral("1.0.0.0");

// The arguments go in unescaped, so they must not hold characters that mean something in XML.
QByteArray serviceDocument(const QByteArray& version, const QByteArray& download) {
  return "<serwis><app><version>" + version + "</version><download>" + download +
         "</download></app></serwis>";
}

}  // namespace

// One server and one directory serve all tests here, and the server's request counts add up from
// test to test. A test therefore compares with an earlier count, except
// noRequestWhileOffOrOffline, which expects 0 and so has to stay ahead of the tests that fetch the
// same path; Qt Test runs the slots in the order they are declared.
class TestUpdateCheck : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  TinyHttpServer m_server;
  // Read through the lambda in checker() each time it is called, so a test can go offline after
  // the checker has been made.
  bool m_connected = true;
  installer::KeyPair m_keys{};

  // The checker is a child of the test object and lives until that object is destroyed; no test
  // deletes it.
  UpdateChecker* checker() {
    UpdateTexts texts{kKlucz, QStringLiteral("Eterofon-test"), QString::fromLatin1(m_server.url("/serwis/")),
                      kWersja};
    return new UpdateChecker(
        texts, [this] { return m_connected; }, this);
  }

  // A shell script that records each run's arguments and, asked to check,
  // ends with $CHECK_STATUS; a binary part the shell never reads; the trailer.
  QByteArray installerFor(const QByteArray& version, const installer::SecretKey& key) {
    // The last part is given its length, 10 bytes (three control bytes and "archive"), because it
    // begins with a NUL, at which a plain C string would end. The exit 0 before it keeps the shell
    // from reading on. Each argument is logged on its own line, so a check run leaves
    // "/sprawdz\n".
    const std::string payload = "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" +
                                m_dir.filePath("ran").toStdString() +
                                "'\n[ \"$1\" != /sprawdz ] || exit \"${CHECK_STATUS:-0}\"\nexit 0\n" +
                                std::string("\0\1\2archive", 10);
    const auto file = installer::sign(payload, version.toStdString(), key);
    return file ? QByteArray::fromStdString(*file) : QByteArray();
  }

  // Runs one whole download and returns its outcome, turning the finished signal into a plain
  // return value. The downloader is local and is gone on return, though an installer it has
  // started may still be running.
  InstallerDownload::Outcome download(const QByteArray& path,
                                      const QString& version = QStringLiteral("2.0.0.0"),
                                      QList<int>* percents = nullptr, const QString& own = kWersja) {
    InstallerTexts texts{QStringLiteral("Eterofon-test"), m_dir.filePath(QStringLiteral("instalator.run")),
                         m_keys.publicKey, own};
    InstallerDownload d(texts, UpdateOffer{version, QString::fromLatin1(m_server.url(path))});
    // Connected before start(), so that an outcome announced during that call would be counted
    // too.
    QSignalSpy finished(&d, &InstallerDownload::finished);
    if (percents)
      connect(&d, &InstallerDownload::percentChanged, this, [percents](int p) { percents->append(p); });
    d.start();
    // On failure QTRY_COMPARE runs a bare return, which does not compile in a function that
    // returns a value; the lambda gives it a void function to leave. The test is marked as failed,
    // but download() itself goes on.
    [&] { QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000); }();
    // After a timeout there is no signal to read, and at(0) on the empty list would be out of
    // range.
    return finished.isEmpty() ? InstallerDownload::Outcome::ConnectionFailed
                              : finished.at(0).at(0).value<InstallerDownload::Outcome>();
  }

private Q_SLOTS:
  // The keys are made once for all tests: installers are signed with the secret half and
  // InstallerDownload gets the public half.
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    const auto keys = installer::generateKeyPair();
    QVERIFY(keys);
    m_keys = *keys;
  }

  // Qt Test calls this before each data row as well as each plain test. The rows of handOff need
  // it: the installer script appends to "ran", so an old file would add runs to the next row, and
  // a CHECK_STATUS left at 1 would make later checks fail.
  void init() {
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
    ZapiszLiczbe(kKlucz, QStringLiteral("SprawdzajAktualizacje"), 1);
    m_connected = true;
    QFile::remove(m_dir.filePath(QStringLiteral("ran")));
    QFile::remove(m_dir.filePath(QStringLiteral("instalator.run")));
    qunsetenv("CHECK_STATUS");
  }

  // Switched off or offline: no request, the timer ticks on at 10 s.
  void noRequestWhileOffOrOffline() {
    m_server.route("/serwis/1.0.0.0/xml",
                   TinyHttpServer::page(200, serviceDocument("2.0.0.0", "http://x/i")));
    UpdateChecker* c = checker();
    c->start();
    // The two conditions are tried one at a time: first switched off but connected, then switched
    // on but offline.
    ZapiszLiczbe(kKlucz, QStringLiteral("SprawdzajAktualizacje"), 0);
    c->AktualizacjeTimerTimer();
    ZapiszLiczbe(kKlucz, QStringLiteral("SprawdzajAktualizacje"), 1);
    m_connected = false;
    c->AktualizacjeTimerTimer();
    QCOMPARE(m_server.count("/serwis/1.0.0.0/xml"), 0);
    QVERIFY(c->AktualizacjeTimer().isActive());
    QCOMPARE(c->AktualizacjeTimer().interval(), UpdateChecker::firstIntervalMs);
  }

  // Nothing newer: checked again in two hours. Newer: offered once, and
  // checking ends for this run.
  void checkThenOffer() {
    m_server.route("/serwis/1.0.0.0/xml",
                   TinyHttpServer::page(200, serviceDocument("1.0.0.0", "http://x/i")));
    UpdateChecker* c = checker();
    QSignalSpy offers(c, &UpdateChecker::offerUpdate);
    c->start();
    c->AktualizacjeTimerTimer();
    // The timer rests while a request is under way, so its being active again below shows that the
    // answer has been dealt with.
    QVERIFY(!c->AktualizacjeTimer().isActive());
    QTRY_VERIFY(c->AktualizacjeTimer().isActive());
    QCOMPARE(c->AktualizacjeTimer().interval(), UpdateChecker::laterIntervalMs);
    QCOMPARE(offers.count(), 0);
    QCOMPARE(m_server.requests().last().headers.value("user-agent"), QByteArray("Eterofon-test"));

    m_server.route("/serwis/1.0.0.0/xml",
                   TinyHttpServer::page(200, serviceDocument("1.0.0.1", "http://127.0.0.1/i.run")));
    // Starts as false, so the check below also fails if the handler never runs. The state is taken
    // inside the signal, since looking at the timer afterwards could not tell whether it stopped
    // before the offer or after it.
    bool timerStoppedWhileOffered = false;
    connect(c, &UpdateChecker::offerUpdate, this,
            [&](const UpdateOffer&) { timerStoppedWhileOffered = !c->AktualizacjeTimer().isActive(); });
    c->AktualizacjeTimerTimer();
    QTRY_COMPARE(offers.count(), 1);
    const auto offer = offers.at(0).at(0).value<UpdateOffer>();
    QCOMPARE(offer.version, QStringLiteral("1.0.0.1"));
    QCOMPARE(offer.adresPobierania, QStringLiteral("http://127.0.0.1/i.run"));
    QVERIFY(timerStoppedWhileOffered);
    QVERIFY(!c->checkingContinues());
    QVERIFY(!c->AktualizacjeTimer().isActive());
  }

  void failedRequestEndsChecking() {
    m_server.route("/serwis/1.0.0.0/xml", TinyHttpServer::page(200, QByteArray()));
    // The server outlives each test, so earlier requests for this path are already in the count.
    const int before = m_server.count("/serwis/1.0.0.0/xml");
    UpdateChecker* c = checker();
    c->start();
    c->AktualizacjeTimerTimer();
    QTRY_COMPARE(m_server.count("/serwis/1.0.0.0/xml"), before + 1);
    QTRY_VERIFY(c->findChildren<Downloader*>().isEmpty());  // the empty answer was handled
    // The timer is also stopped during a request, so this says something only after the wait above
    // for the downloader to go.
    QVERIFY(!c->AktualizacjeTimer().isActive());
  }

  // What each answer comes to, and the runs of the installer: a check, and
  // only when it can install, the run that installs.
  void handOff_data() {
    // "kind" picks the change handOff() makes to the answer and also names its path; "runs" is the
    // exact text expected in the file "ran", empty when the installer must not run at all.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QByteArray>("runs");
    using O = InstallerDownload::Outcome;
    QTest::newRow("signed") << QStringLiteral("signed") << int(O::Started) << QByteArray("/sprawdz\n/a\n");
    QTest::newRow("signed, cannot install")
        << QStringLiteral("cannot install") << int(O::Rejected) << QByteArray("/sprawdz\n");
    // The outcome splits on whether a whole body of known length arrived. A missing, unmet or
    // excessive length, or a compressed body, counts as ConnectionFailed; a complete answer that
    // is no valid installer is Rejected, whatever its status, which is why the two 404 rows
    // differ.
    QTest::newRow("no length") << QStringLiteral("no length") << int(O::ConnectionFailed) << QByteArray();
    QTest::newRow("short body") << QStringLiteral("short") << int(O::ConnectionFailed) << QByteArray();
    QTest::newRow("declared above the cap")
        << QStringLiteral("huge") << int(O::ConnectionFailed) << QByteArray();
    QTest::newRow("compressed") << QStringLiteral("gzip") << int(O::ConnectionFailed) << QByteArray();
    QTest::newRow("HTML page") << QStringLiteral("html") << int(O::Rejected) << QByteArray();
    QTest::newRow("404 page with its length") << QStringLiteral("404") << int(O::Rejected) << QByteArray();
    QTest::newRow("500, empty") << QStringLiteral("500") << int(O::Rejected) << QByteArray();
    QTest::newRow("404 page without a length")
        << QStringLiteral("404 no length") << int(O::ConnectionFailed) << QByteArray();
    QTest::newRow("zero length") << QStringLiteral("zero") << int(O::Rejected) << QByteArray();
    QTest::newRow("unsigned") << QStringLiteral("unsigned") << int(O::Rejected) << QByteArray();
    QTest::newRow("tampered") << QStringLiteral("tampered") << int(O::Rejected) << QByteArray();
    QTest::newRow("wrong version in trailer") << QStringLiteral("old") << int(O::Rejected) << QByteArray();
    QTest::newRow("other key") << QStringLiteral("other key") << int(O::Rejected) << QByteArray();
    // 1.0.10.0 counts as newer than 1.1.0.0 once its digits run together.
    QTest::newRow("signed, older than ours")
        << QStringLiteral("rollback") << int(O::Rejected) << QByteArray();
  }
  void handOff() {
    QFETCH(QString, kind);
    QFETCH(int, outcome);
    QFETCH(QByteArray, runs);
    // The starting point is an installer that would be accepted; most kinds spoil one property of
    // it, so the outcome can be put down to that property.
    const QByteArray good = installerFor("2.0.0.0", m_keys.secretKey);
    TinyHttpServer::Route route = TinyHttpServer::page(200, good);
    route.contentType = "application/octet-stream";
    QString offered = QStringLiteral("2.0.0.0");
    QString own = kWersja;
    if (kind == u"no length")
      route.withoutLength = true;
    else if (kind == u"short")
      route.declaredLength = good.size() + 100;
    else if (kind == u"huge")
      route.declaredLength = InstallerDownload::maxInstallerBytes + 1;
    else if (kind == u"gzip")
      route.extraHeaders = "Content-Encoding: gzip\r\n";
    else if (kind == u"html")
      route = TinyHttpServer::page(200, "<html><body>Nie ma</body></html>");
    else if (kind == u"404")
      route = TinyHttpServer::page(404, "<html><body>Nie ma takiego pliku</body></html>");
    else if (kind == u"500")
      route = TinyHttpServer::page(500, QByteArray());
    else if (kind == u"404 no length") {
      // The route is replaced as a whole, so the flag has to be set after it.
      route = TinyHttpServer::page(404, "<html><body>Nie ma</body></html>");
      route.withoutLength = true;
    } else if (kind == u"zero")
      route.body.clear();
    else if (kind == u"unsigned")
      route.body = good.left(good.size() - 64 - 9 - 8);
    else if (kind == u"tampered")
      route.body[20] = 'X';
    else if (kind == u"old")
      route.body = installerFor("1.0.0.0", m_keys.secretKey);
    else if (kind == u"other key")
      route.body = installerFor("2.0.0.0", installer::generateKeyPair()->secretKey);
    else if (kind == u"cannot install")
      qputenv("CHECK_STATUS", "1");
    else if (kind == u"rollback") {
      offered = QStringLiteral("1.0.10.0");
      own = QStringLiteral("1.1.0.0");
      route.body = installerFor(offered.toLatin1(), m_keys.secretKey);
    }
    // Spaces become hyphens, as in /pobierz/404-no-length, because the server splits the request
    // line at spaces.
    const QByteArray path = "/pobierz/" + kind.toLatin1().replace(' ', '-');
    m_server.route(path, route);
    QCOMPARE(int(download(path, offered, nullptr, own)), outcome);
    QCOMPARE(m_server.requests().last().headers.value("accept-encoding"), QByteArray("identity"));

    QFile ran(m_dir.filePath(QStringLiteral("ran")));
    const QFile::Permissions exec = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    const QFile installerFile(m_dir.filePath(QStringLiteral("instalator.run")));
    if (!runs.isEmpty()) {
      // The installing run is detached: wait for it to have written.
      QTRY_COMPARE(QFileInfo(ran.fileName()).size(), qint64(runs.size()));
      // The wait above compared sizes alone; the bytes also show that the check ran before the
      // installation.
      QVERIFY(ran.open(QIODevice::ReadOnly));
      QCOMPARE(ran.readAll(), runs);
      // Of the three execute bits the owner's must be set and the other two clear.
      QCOMPARE(installerFile.permissions() & exec, QFile::ExeOwner);
    } else {
      // The script creates this file on its first run, so its absence shows that nothing was
      // executed. A refused download may stay on disk, but without an execute bit.
      QVERIFY(!ran.exists());
      if (installerFile.exists())
        QCOMPARE(installerFile.permissions() & exec, QFile::Permissions());
    }
  }

  // A large installer: the gauge rises to 100 and never falls.
  void gaugeRises() {
    QByteArray big = installerFor("2.0.0.0", m_keys.secretKey);
    // Takes off the 81 bytes (64 + 9 + 8) that the "unsigned" kind also cuts, adds 8 MiB and signs
    // the result anew. The script exits before the added bytes, so it still runs as usual.
    const std::string payload =
        std::string(big.constData(), size_t(big.size() - 64 - 9 - 8)) + std::string(8 * 1024 * 1024, '\x01');
    big = QByteArray::fromStdString(*installer::sign(payload, "2.0.0.0", m_keys.secretKey));
    TinyHttpServer::Route route = TinyHttpServer::page(200, big);
    m_server.route("/pobierz/duzy", route);
    QList<int> percents;
    QCOMPARE(download("/pobierz/duzy", QStringLiteral("2.0.0.0"), &percents),
             InstallerDownload::Outcome::Started);
    QVERIFY(!percents.isEmpty());
    QCOMPARE(percents.last(), 100);
    // Sorted here means never falling; the same percentage may come twice.
    QVERIFY(std::is_sorted(percents.begin(), percents.end()));
  }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
