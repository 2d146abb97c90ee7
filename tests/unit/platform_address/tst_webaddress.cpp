// Which addresses from outside may be opened, and which redirects followed.

#include "platform/address/webaddress.h"

#include <QTest>

// Two table-driven checks of the address rules. One judges a single address, the other a pair of
// addresses, where the scheme left behind matters too. Addresses are only parsed, and nothing is
// opened or fetched.
class TestWebAddress : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void allowed_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("http") << "http://radio.example:8000/zefirada.mp3" << true;
    QTest::newRow("https") << "https://radio.example/zefirada.mp3" << true;
    // Schemes are case-insensitive, and QUrl turns them to lower case when it parses.
    QTest::newRow("upper-case scheme") << "HTTPS://radio.example/" << true;
    QTest::newRow("local file") << "file:///home/listener/muzyka.mp3" << false;
    // A host does not make a file address acceptable; the scheme has to be right as well.
    QTest::newRow("local file with a host") << "file://localhost/etc/passwd" << false;
    QTest::newRow("pipe") << "pipe:0" << false;
    QTest::newRow("raw socket") << "tcp://radio.example:8000" << false;
    QTest::newRow("inline data") << "data:audio/mpeg;base64,AAAA" << false;
    QTest::newRow("ftp") << "ftp://radio.example/zefirada.mp3" << false;
    // The scheme is the whole text before the colon. A check that merely looked for http inside it
    // would let this one through.
    QTest::newRow("FFmpeg's layered http") << "crypto+http://radio.example/a.ts" << false;
    // Three slashes leave the host empty, so the scheme alone is not enough.
    QTest::newRow("http without a host") << "http:///zefirada.mp3" << false;
    QTest::newRow("relative") << "/zefirada.mp3" << false;
    QTest::newRow("empty") << "" << false;
  }
  void allowed() {
    QFETCH(QString, address);
    QFETCH(bool, allowed);
    QCOMPARE(webaddress::allowed(QUrl(address)), allowed);
  }

  void redirectAllowed_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("http to http") << "http://a.example/"
                                  << "http://b.example/x" << true;
    QTest::newRow("http to https") << "http://a.example/"
                                   << "https://b.example/x" << true;
    QTest::newRow("https to https") << "https://a.example/"
                                    << "https://b.example/x" << true;
    // The one web-to-web pair refused: a redirect may move up to https but not down from it.
    QTest::newRow("https to http") << "https://a.example/"
                                   << "http://b.example/x" << false;
    QTest::newRow("http to a local file") << "http://a.example/"
                                          << "file:///home/x/x.mp3" << false;
    QTest::newRow("https to a pipe") << "https://a.example/"
                                     << "pipe:" << false;
  }
  void redirectAllowed() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, allowed);
    // Order matters: swapping the arguments would turn the permitted upgrade into the refused
    // downgrade.
    QCOMPARE(webaddress::redirectAllowed(QUrl(from), QUrl(to)), allowed);
  }
};

QTEST_GUILESS_MAIN(TestWebAddress)
#include "tst_webaddress.moc"
