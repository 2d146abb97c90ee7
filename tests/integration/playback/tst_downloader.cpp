// The downloader against a real HTTP server on loopback.

#include "platform/pobieracz/downloader.h"
#include "tinyhttpserver.h"

#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// The requests here are real ones. run() turns the signals of one Downloader into an Outcome, and
// getText and getFile build the usual object for it; tests that need other limits build their own
// and call run() directly. The servers live on the test's own thread, so the event loop that run()
// spins also serves their answers. The pace is static on Downloader and so shared between tests,
// which is why init() resets it.
class TestDownloader : public QObject {
  Q_OBJECT

  struct Outcome {
    // Stays false after failed and also when no report comes at all; the report count in run()
    // tells the two apart.
    bool ok = false;
    QByteArray text;
    QString fileName;
    bool onMainThread = false;
    bool deleted = false;
  };

  // Runs one request and waits for its single report and the object's end.
  Outcome run(Downloader* d, const std::function<void()>& go) {
    Outcome out;
    int reports = 0;
    // The tests never delete d. A QPointer turns null when its object is destroyed, so the end can
    // be polled without touching freed memory.
    QPointer<Downloader> guard(d);
    // The signals are connected before go(), so a report made during the call itself is counted
    // too.
    connect(d, &Downloader::textDone, this, [&](Downloader*, const QByteArray& text) {
      ++reports, out.ok = true, out.text = text;
      out.onMainThread = QThread::currentThread() == thread();
    });
    connect(d, &Downloader::fileDone, this, [&](Downloader*, const QString& name) {
      ++reports, out.ok = true, out.fileName = name;
      out.onMainThread = QThread::currentThread() == thread();
    });
    connect(d, &Downloader::failed, this, [&](Downloader*, const QString&) {
      ++reports;
      out.onMainThread = QThread::currentThread() == thread();
    });
    go();
    // The test macros leave the enclosing function with a bare return, which a function returning
    // Outcome cannot have. The lambda takes that return: the failure is recorded and run() goes on
    // to its own end.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 10000); }();
    out.deleted = guard.isNull();
    // Serves the event loop a little longer, so a second report still in the queue raises the
    // count before it is compared.
    QTest::qWait(50);
    // Zero would mean the object went away without a word, two that it reported both an end and
    // another end.
    [&] { QCOMPARE(reports, 1); }();
    return out;
  }

  Outcome getText(const QByteArray& url, qint64 cap = Downloader::defaultMaxTextBytes) {
    auto* d = new Downloader("Eterofon-test/1.0");
    d->setMaxTextBytes(cap);
    // Well under the 10 s that run() waits, so a server that falls silent shows as a failed
    // request and not as a test that ran out of time.
    d->setIdleTimeoutMs(1500);
    return run(d, [d, url] { d->getText(QUrl(QString::fromLatin1(url))); });
  }

  Outcome getFile(const QByteArray& url, const QString& target) {
    auto* d = new Downloader("Eterofon-test/1.0");
    d->setIdleTimeoutMs(1500);
    return run(d, [d, url, target] { d->getFile(QUrl(QString::fromLatin1(url)), target); });
  }

  // The "<missing>" answer keeps a file that cannot be opened apart from an empty one in the
  // comparisons.
  static QByteArray read(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }

  // A route that declares 1000 bytes and sends them a byte every 200 ms,
  // far inside the idle time-out: 200 s in all.
  static TinyHttpServer::Route trickle() {
    TinyHttpServer::Route route = TinyHttpServer::page(200, QByteArray(1000, 'x'));
    route.trickleMs = 200;
    // The head must arrive at once: the case with a declared length sizes its deadline by a header
    // that would itself take seconds at a byte per 200 ms.
    route.trickleBodyOnly = true;
    return route;
  }

private Q_SLOTS:
  // Runs before each test and each data row, so a pace set by a test that failed half-way does not
  // reach the next one.
  void init() { Downloader::setPace({}); }
  void cleanupTestCase() { Downloader::setPace({}); }

  void textRequestSendsAgentAndNoCache() {
    TinyHttpServer server;
    server.route("/lista.pls", TinyHttpServer::page(200, "[playlist]\nFile1=http://x/y\n"));
    const Outcome out = getText(server.url("/lista.pls"));
    QVERIFY(out.ok);
    QVERIFY(out.onMainThread);
    QVERIFY(out.deleted);
    QCOMPARE(out.text, QByteArray("[playlist]\nFile1=http://x/y\n"));
    // value(0) gives an empty request when none was seen, so the comparisons below fail instead of
    // reading past the list. The server stores header names lower-cased.
    const auto headers = server.requests().value(0).headers;
    QCOMPARE(headers.value("user-agent"), QByteArray("Eterofon-test/1.0"));
    QCOMPARE(headers.value("cache-control"), QByteArray("no-cache"));
    QCOMPARE(headers.value("pragma"), QByteArray("no-cache"));
  }

  void textOutcomes_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    // For text, an HTTP error status is still a success with the page as its body. Files differ:
    // see failedFileKeepsOldTarget, where 404 and 503 fail.
    QTest::newRow("error page is a body") << 404 << QByteArray("<html>Not Found</html>") << true;
    QTest::newRow("server error page is a body") << 500 << QByteArray("oops") << true;
    QTest::newRow("empty body fails") << 200 << QByteArray() << false;
    // 4096 bytes against the cap of 1024 that textOutcomes passes.
    QTest::newRow("over the cap fails") << 200 << QByteArray(4096, 'x') << false;
  }
  void textOutcomes() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    TinyHttpServer server;
    server.route("/t", TinyHttpServer::page(status, body));
    const Outcome out = getText(server.url("/t"), 1024);
    QCOMPARE(out.ok, ok);
    if (ok)
      QCOMPARE(out.text, body);
  }

  void redirectIsFollowed() {
    TinyHttpServer server;
    TinyHttpServer::Route moved = TinyHttpServer::page(302, "");
    moved.extraHeaders = "Location: " + server.url("/nowe") + "\r\n";
    server.route("/stare", moved);
    server.route("/nowe", TinyHttpServer::page(200, "tutaj"));
    const Outcome out = getText(server.url("/stare"));
    QVERIFY(out.ok);
    QCOMPARE(out.text, QByteArray("tutaj"));
  }

  void unreachableServerFails() {
    quint16 freePort;
    {
      // Port 0 lets the system pick a free port. The probe closes at the end of this block, so
      // nothing listens there when the request goes out.
      QTcpServer probe;
      probe.listen(QHostAddress::LocalHost, 0);
      freePort = probe.serverPort();
    }
    const Outcome out = getText("http://127.0.0.1:" + QByteArray::number(freePort) + "/x");
    QVERIFY(!out.ok);
    QVERIFY(out.onMainThread);
    QVERIFY(out.deleted);
  }

  void silentServerTimesOut() {
    TinyHttpServer server;
    TinyHttpServer::Route silent;
    // The connection is accepted and the request read, so it is the idle time-out of 1500 ms from
    // getText that has to end this.
    silent.silent = true;
    server.route("/cisza", silent);
    QVERIFY(!getText(server.url("/cisza")).ok);
  }

  void fileIsWrittenWhole() {
    TinyHttpServer server;
    server.route("/doc.xml",
                 TinyHttpServer::page(200, "<root><stream><address>http://a/b</address></stream></root>"));
    QTemporaryDir dir;
    const QString target = dir.filePath("eterion_aktualizacja.xml");
    const Outcome out = getFile(server.url("/doc.xml"), target);
    QVERIFY(out.ok);
    QCOMPARE(out.fileName, target);
    QCOMPARE(read(target), QByteArray("<root><stream><address>http://a/b</address></stream></root>"));
    // The target is the sole file in the folder, so no partial or temporary file was left beside
    // it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"eterion_aktualizacja.xml"});
  }

  // A failed download leaves an earlier copy of the target as it was.
  void failedFileKeepsOldTarget_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("declared");
    // The body is 13 bytes long, so the connection ends 9987 bytes before the declared length. The
    // other rows declare the true length (-1) and must fail by their status alone.
    QTest::newRow("cut short") << 200 << qint64(10000);
    QTest::newRow("not found") << 404 << qint64(-1);
    QTest::newRow("server error") << 503 << qint64(-1);
  }
  void failedFileKeepsOldTarget() {
    QFETCH(int, status);
    QFETCH(qint64, declared);
    TinyHttpServer server;
    TinyHttpServer::Route route = TinyHttpServer::page(status, "<html>partial");
    route.declaredLength = declared;
    server.route("/doc.xml", route);
    QTemporaryDir dir;
    const QString target = dir.filePath("doc.xml");
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old copy");
    old.close();
    QVERIFY(!getFile(server.url("/doc.xml"), target).ok);
    QCOMPARE(read(target), QByteArray("old copy"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"doc.xml"});
  }

  // Only http and https are fetched: a local file, inline data or a
  // redirect to either fails, and a file request leaves its target alone.
  void onlyWebAddresses_data() {
    QTest::addColumn<QByteArray>("path");  // a route of the server, or an address of its own
    QTest::addColumn<QByteArray>("location");
    // "file:" is a marker. The test swaps it for the address of a file it has just made, since the
    // temporary folder is not known when the rows are built.
    QTest::newRow("local file") << QByteArray("file:") << QByteArray();
    QTest::newRow("inline data") << QByteArray("data:text/plain,zefirada") << QByteArray();
    QTest::newRow("redirect to a local file") << QByteArray("/moved") << QByteArray("file:");
    QTest::newRow("redirect to inline data")
        << QByteArray("/moved") << QByteArray("data:text/plain,zefirada");
  }
  void onlyWebAddresses() {
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, location);
    QTemporaryDir dir;
    const QString local = dir.filePath("sekret.txt");
    QFile secret(local);
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("sekret");
    secret.close();
    const QByteArray localUrl = QUrl::fromLocalFile(local).toEncoded();
    if (path == "file:")
      path = localUrl;
    if (location == "file:")
      location = localUrl;
    TinyHttpServer server;
    TinyHttpServer::Route moved = TinyHttpServer::page(302, "");
    moved.extraHeaders = "Location: " + location + "\r\n";
    server.route("/moved", moved);
    // A path of the server becomes a full address; anything else is already an address and is
    // requested as it is.
    const QByteArray url = path.startsWith('/') ? server.url(path) : path;

    const Outcome text = getText(url);
    // On failure this prints the text that came back, which shows whether the local content got
    // through.
    QVERIFY2(!text.ok, text.text.constData());
    const QString target = dir.filePath("kopia.txt");
    QVERIFY(!getFile(url, target).ok);
    QVERIFY(!QFile::exists(target));
  }

  // A server that sends a byte now and then never trips the idle time-out;
  // the deadline sized to the cap ends the request all the same, and one
  // that needs a declared length ends at the deadline sized to that length
  // (with a cap that would allow days).
  void trickleEndsAtTheDeadline_data() {
    QTest::addColumn<QString>("mode");
    QTest::newRow("text") << "text";
    QTest::newRow("file") << "file";
    QTest::newRow("file with a declared length") << "length";
  }
  void trickleEndsAtTheDeadline() {
    QFETCH(QString, mode);
    // The pace is a set-up time in ms and a rate in bytes per second: 1000 ms + 1000 bytes / 1000
    // per second = 2 s.
    Downloader::setPace({1000, 1000});  // a cap of 1000 bytes: 2 s in all
    TinyHttpServer server;
    server.route("/wolno", trickle());
    QTemporaryDir dir;
    const QString target = dir.filePath("wolno.txt");
    auto* d = new Downloader("Eterofon-test/1.0");
    d->setIdleTimeoutMs(1500);
    d->setMaxTextBytes(1000);
    // In the length mode the cap alone would allow 1,000,000,000 / 1000 = 1,000,000 s, over eleven
    // days. The 1000 bytes declared by the route bring that down to 2 s.
    d->setMaxFileBytes(mode == "length" ? 1000 * 1000 * 1000 : 1000);
    d->setRequireLength(mode == "length");
    const QUrl url(QString::fromLatin1(server.url("/wolno")));
    // The whole body would take 200 s, so an end within run()'s 10 s can come from the deadline,
    // not from the last byte.
    const Outcome out = run(d, [&] { mode == "text" ? d->getText(url) : d->getFile(url, target); });
    QVERIFY(!out.ok);
    QVERIFY(out.deleted);
    QVERIFY(!QFile::exists(target));
  }

  // A download with a declared length may take as long as that length needs
  // at the slowest link (an installer's), longer than the setup time.
  void declaredLengthSizesTheDeadline() {
    // 1500 ms + 10 bytes / 1 per second = 11.5 s.
    Downloader::setPace({1500, 1});  // 10 bytes: 11.5 s in all
    TinyHttpServer server;
    TinyHttpServer::Route late = TinyHttpServer::page(200, "0123456789");
    late.contentType = "application/octet-stream";
    // The body comes 4 s after the head: past the set-up time of 1.5 s, yet inside the 11.5 s.
    late.bodyDelayMs = 4000;
    server.route("/instalator", late);
    QTemporaryDir dir;
    auto* d = new Downloader("Eterofon-test/1.0");
    // Longer than the 4 s of silence, so the idle time-out does not cut in before the deadline is
    // put to the test.
    d->setIdleTimeoutMs(8000);
    d->setRequireLength(true);
    d->setMaxFileBytes(1000 * 1000 * 1000);
    QList<qint64> received;
    connect(d, &Downloader::progress, this, [&](qint64 r, qint64) { received.append(r); });
    const QString target = dir.filePath("instalator");
    const Outcome out =
        run(d, [&] { d->getFile(QUrl(QString::fromLatin1(server.url("/instalator"))), target); });
    QVERIFY(out.ok);
    QCOMPARE(read(target), QByteArray("0123456789"));
    // With no progress report the index is -1 and value() gives 0, so the comparison fails
    // cleanly.
    QCOMPARE(received.value(received.size() - 1), qint64(10));
  }

  void unwritableTargetFails() {
    TinyHttpServer server;
    server.route("/doc.xml", TinyHttpServer::page(200, "<a/>"));
    // The parent folder does not exist, so the target cannot be created although the server
    // answers properly.
    QVERIFY(!getFile(server.url("/doc.xml"), "/nonexistent-folder/doc.xml").ok);
  }
};

QTEST_GUILESS_MAIN(TestDownloader)
#include "tst_downloader.moc"
