// The downloader against a real HTTP server on loopback.

#include "platform/pobieracz/downloader.h"
#include "tinyhttpserver.h"

#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

class TestDownloader : public QObject {
  Q_OBJECT

  struct Outcome {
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
    QPointer<Downloader> guard(d);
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
    [&] { QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 10000); }();
    out.deleted = guard.isNull();
    QTest::qWait(50);
    [&] { QCOMPARE(reports, 1); }();
    return out;
  }

  Outcome getText(const QByteArray& url, qint64 cap = Downloader::defaultMaxTextBytes) {
    auto* d = new Downloader("Eterofon-test/1.0");
    d->setMaxTextBytes(cap);
    d->setIdleTimeoutMs(1500);
    return run(d, [d, url] { d->getText(QUrl(QString::fromLatin1(url))); });
  }

  Outcome getFile(const QByteArray& url, const QString& target) {
    auto* d = new Downloader("Eterofon-test/1.0");
    d->setIdleTimeoutMs(1500);
    return run(d, [d, url, target] { d->getFile(QUrl(QString::fromLatin1(url)), target); });
  }

  static QByteArray read(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }

private Q_SLOTS:
  void textRequestSendsAgentAndNoCache() {
    TinyHttpServer server;
    server.route("/lista.pls", TinyHttpServer::page(200, "[playlist]\nFile1=http://x/y\n"));
    const Outcome out = getText(server.url("/lista.pls"));
    QVERIFY(out.ok);
    QVERIFY(out.onMainThread);
    QVERIFY(out.deleted);
    QCOMPARE(out.text, QByteArray("[playlist]\nFile1=http://x/y\n"));
    const auto headers = server.requests().value(0).headers;
    QCOMPARE(headers.value("user-agent"), QByteArray("Eterofon-test/1.0"));
    QCOMPARE(headers.value("cache-control"), QByteArray("no-cache"));
    QCOMPARE(headers.value("pragma"), QByteArray("no-cache"));
  }

  void textOutcomes_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::newRow("error page is a body") << 404 << QByteArray("<html>Not Found</html>") << true;
    QTest::newRow("server error page is a body") << 500 << QByteArray("oops") << true;
    QTest::newRow("empty body fails") << 200 << QByteArray() << false;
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
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"eterion_aktualizacja.xml"});
  }

  // A failed download leaves an earlier copy of the target as it was.
  void failedFileKeepsOldTarget_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("declared");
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

  void unwritableTargetFails() {
    TinyHttpServer server;
    server.route("/doc.xml", TinyHttpServer::page(200, "<a/>"));
    QVERIFY(!getFile(server.url("/doc.xml"), "/nonexistent-folder/doc.xml").ok);
  }
};

QTEST_GUILESS_MAIN(TestDownloader)
#include "tst_downloader.moc"
