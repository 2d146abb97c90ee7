// Reading titles, statuses and stream addresses; writing the status log.

#include "playback/statuslog.h"
#include "playback/streamtext.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The parsers run on input spelled out in data rows, while the log tests write into a temporary
// directory and compare raw bytes, because a logged status need not be valid UTF-8.
class TestStreamText : public QObject {
  Q_OBJECT

  static QByteArray read(const QString& name) {
    // Opened without text mode, so the \r\n line ends reach the comparison unchanged.
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

private Q_SLOTS:
  void title_data() {
    QTest::addColumn<QByteArray>("block");
    // Kept apart from the title so that an empty title, which is found, differs from a block with
    // no title at all.
    QTest::addColumn<bool>("found");
    QTest::addColumn<QByteArray>("title");
    QTest::newRow("plain") << QByteArray("StreamTitle='Artist - Song';StreamUrl='';") << true
                           << QByteArray("Artist - Song");
    // Only a quote followed by a semicolon ends the title; a semicolon alone is part of it, and so
    // is an apostrophe alone, as in the Rock'n'Roll row.
    QTest::newRow("semicolon kept") << QByteArray("StreamTitle='Ala; ma kota';StreamUrl='';") << true
                                    << QByteArray("Ala; ma kota");
    QTest::newRow("semicolon second") << QByteArray("StreamTitle='A;B';") << true << QByteArray("A;B");
    QTest::newRow("apostrophe kept") << QByteArray("StreamTitle='Rock'n'Roll';") << true
                                     << QByteArray("Rock'n'Roll");
    QTest::newRow("not first") << QByteArray("StreamUrl='x;y';StreamTitle='Tytuł';") << true
                               << QByteArray("Tytuł");
    // The length is given because the constructor would otherwise stop at the first NUL: 20
    // characters of text plus 3 bytes of padding make 23.
    QTest::newRow("block end padded")
        << QByteArray("StreamTitle='Koniec'\0\0\0", 23) << true << QByteArray("Koniec");
    // Without a closing quote the title runs to the end of the block.
    QTest::newRow("block end unquoted") << QByteArray("StreamTitle='Urwany") << true << QByteArray("Urwany");
    QTest::newRow("empty title") << QByteArray("StreamTitle='';") << true << QByteArray();
    // The title is handed on as raw bytes, whatever their encoding. Decoding is a separate step,
    // and decoding_data() shows these same bytes being refused there.
    QTest::newRow("raw bytes") << QByteArray("StreamTitle='Za\xbf\xf3\xb3\xe6';") << true
                               << QByteArray("Za\xbf\xf3\xb3\xe6");
    QTest::newRow("no title") << QByteArray("StreamUrl='http://x';") << false << QByteArray();
  }
  void title() {
    QFETCH(QByteArray, block);
    QFETCH(bool, found);
    QFETCH(QByteArray, title);
    const auto got = titleFromMetadata(block);
    QCOMPARE(got.has_value(), found);
    if (found)
      QCOMPARE(*got, title);
  }

  void decoding_data() {
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ascii") << QByteArray("Zefirada") << QStringLiteral("Zefirada");
    QTest::newRow("polish utf-8") << QByteArray("Zażółć gęślą jaźń") << QStringLiteral("Zażółć gęślą jaźń");
    // 0xbf cannot start a UTF-8 sequence. One bad byte blanks the whole text, so the readable "Za"
    // is not shown either.
    QTest::newRow("windows-1250 is not shown") << QByteArray("Za\xbf\xf3\xb3\xe6") << QString();
    // 0xc5 opens a two-byte sequence whose second byte is absent, as when a status is cut in the
    // middle of a letter.
    QTest::newRow("cut sequence is not shown") << QByteArray("abc\xc5") << QString();
  }
  void decoding() {
    QFETCH(QByteArray, raw);
    QFETCH(QString, shown);
    QCOMPARE(decodeStatus(raw), shown);
  }

  void playlist_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("address");
    QTest::newRow("pls")
        << QByteArray(
               "[playlist]\r\nNumberOfEntries=1\r\nFile1=http://127.0.0.1:18000/Zefirada.mp3\r\n"
               "Title1=Zefirada\r\nLength1=-1\r\nVersion=2\r\n")
        << QStringLiteral("http://127.0.0.1:18000/Zefirada.mp3");
    // The key matches in either case, the blanks around the line are trimmed, and neither a
    // [playlist] header nor a final line end is needed.
    QTest::newRow("lower key, last line")
        << QByteArray("  file1=http://s/x  ") << QStringLiteral("http://s/x");
    QTest::newRow("first of two") << QByteArray("File1=http://a/1\nFile1=http://b/2\n")
                                  << QStringLiteral("http://a/1");
    QTest::newRow("error page") << QByteArray("<html><body>404 Not Found</body></html>") << QString();
    // Only entry 1 is looked for; a later entry does not stand in for it.
    QTest::newRow("file2 only") << QByteArray("[playlist]\nFile2=http://a/2\n") << QString();
  }
  void playlist() {
    QFETCH(QByteArray, text);
    QFETCH(QString, address);
    QCOMPARE(streamAddressFromPlaylist(text), address);
  }

  void serviceDocument_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("address");
    // The line breaks and blanks around the address inside its element are trimmed.
    QTest::newRow("full") << QByteArray(
                                 "<?xml version=\"1.0\"?><eterion><app><version>1.0.0.0</version>"
                                 "</app><stream><address>\n http://127.0.0.1:18000/zefirada.mp3 \n"
                                 "</address></stream></eterion>")
                          << QStringLiteral("http://127.0.0.1:18000/zefirada.mp3");
    // The unknown element before the address is passed over, and the search stops at the first
    // match on both levels.
    QTest::newRow("first stream, first address")
        << QByteArray(
               "<r><stream><x/><address>http://a/1</address><address>http://a/2</address></stream>"
               "<stream><address>http://b</address></stream></r>")
        << QStringLiteral("http://a/1");
    // The stream element must sit directly below the root; one nested inside app does not count.
    QTest::newRow("only direct children")
        << QByteArray("<r><app><stream><address>http://a</address></stream></app></r>") << QString();
    QTest::newRow("case matters") << QByteArray("<r><Stream><Address>http://a</Address></Stream></r>")
                                  << QString();
    QTest::newRow("app but no stream")
        << QByteArray("<r><app><version>1.0.0.1</version></app></r>") << QString();
    // The root is never closed. The address comes before the error, yet it is not used, so the
    // whole document has to parse.
    QTest::newRow("not well-formed") << QByteArray("<r><stream><address>http://a</address></stream>")
                                     << QString();
    QTest::newRow("html") << QByteArray("<html><body>Not Found</body></html>") << QString();
    QTest::newRow("external entity not read")
        << QByteArray(
               "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><r><stream><address>&e;</address>"
               "</stream></r>")
        << QString();
  }
  void serviceDocument() {
    QFETCH(QByteArray, xml);
    QFETCH(QString, address);
    QTemporaryDir dir;
    // The function takes a file name, so each row goes through a real file, closed before the call
    // so that its content is on disk.
    QFile f(dir.filePath("eterion_aktualizacja.xml"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(xml);
    f.close();
    QCOMPARE(streamAddressFromServiceDocument(f.fileName()), address);
  }

  void serviceDocumentMissing() {
    QCOMPARE(streamAddressFromServiceDocument("/nonexistent/eterion_aktualizacja.xml"), QString());
  }

  // Of the five statuses, the empty one and "Unnamed Server" are left out, while "unnamed server"
  // is kept, so that match is exact in case. The start marker is written once per StatusLog
  // object, before its first line.
  void statusLogFormat() {
    QTemporaryDir dir;
    const QString name = dir.filePath("statusy.txt");
    const QDateTime at(QDate(2024, 10, 25), QTime(21, 3, 15));
    StatusLog log;
    log.setEnabled(true);
    log.setFileName(name);
    log.ZapiszStatus("Zefirada", at);
    log.ZapiszStatus("Unnamed Server", at);
    log.ZapiszStatus("", at);
    log.ZapiszStatus("unnamed server", at);
    log.ZapiszStatus("Za\xbf\xf3\xb3\xe6; x", at);
    // A second object on the same file plays the part of a new program run: it appends to the
    // earlier lines and writes its own marker.
    StatusLog nextRun;
    nextRun.setEnabled(true);
    nextRun.setFileName(name);
    nextRun.ZapiszStatus("bitrate: 128", at.addSecs(1));
    QCOMPARE(read(name), QByteArray("=== START ===\r\n"
                                    "2024-10-25 21:03:15: Zefirada\r\n"
                                    "2024-10-25 21:03:15: unnamed server\r\n"
                                    "2024-10-25 21:03:15: Za\xbf\xf3\xb3\xe6; x\r\n"
                                    "=== START ===\r\n"
                                    "2024-10-25 21:03:16: bitrate: 128\r\n"));
  }

  // Each row removes one of the two conditions for logging, the switch and the file name.
  void statusLogOff_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("withName");
    QTest::newRow("switched off") << false << true;
    QTest::newRow("no file name") << true << false;
  }
  void statusLogOff() {
    QFETCH(bool, enabled);
    QFETCH(bool, withName);
    QTemporaryDir dir;
    StatusLog log;
    log.setEnabled(enabled);
    log.setFileName(withName ? dir.filePath("s.txt") : QString());
    log.ZapiszStatus("Zefirada");
    // An empty directory shows that not even a file with just the start marker was created.
    QVERIFY(QDir(dir.path()).isEmpty());
  }

  // A file that cannot be written loses its line silently; the first line
  // that is written still gets the start marker.
  void statusLogFailureIsSilent() {
    QTemporaryDir dir;
    StatusLog log;
    log.setEnabled(true);
    // The folder "brak" is not created, so the file cannot be opened. That failed attempt must not
    // use up the start marker, which the same object still owes to the next file.
    log.setFileName(dir.filePath("brak/s.txt"));
    log.ZapiszStatus("Zefirada");
    log.setFileName(dir.filePath("s.txt"));
    log.ZapiszStatus("Tytuł");
    QVERIFY(read(dir.filePath("s.txt")).startsWith("=== START ===\r\n"));
  }
};

QTEST_GUILESS_MAIN(TestStreamText)
#include "tst_streamtext.moc"
