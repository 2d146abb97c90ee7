// The update decision, the service document, the gauge and the signature.

#include "core/servicedocument.h"
#include "feeds/installerdownload.h"
#include "feeds/installersignature.h"
#include "feeds/updatecheck.h"

#include <QTest>

namespace {

// Builds a whole service document around the two values under test, so that a row differs from a
// good document only in what it names. The strings go in unescaped: a caller passing markup
// characters changes the structure of the XML, not just the text.
QByteArray serviceDocument(const QByteArray& version,
                           const QByteArray& download = "http://127.0.0.1/pobierz/instalator.run") {
  return "<?xml version=\"1.0\"?>\n<serwis>\n  <app>\n    <version>" + version +
         "</version>\n    <download>" + download +
         "</download>\n  </app>\n  <stream><address>http://127.0.0.1/z.mp3</address></stream>\n</serwis>\n";
}

// The view points into the caller's string and copies nothing, so the string must outlive it. A
// temporary would be gone by the next statement.
std::string_view view(const std::string& s) {
  return s;
}

}  // namespace

// Qt Test runs each slot once per row of the slot with the same name plus _data, and a slot
// without such a partner once. The rows hold input and expected result, so a new case is usually
// just a new row. The slots share no members and may run in any order. Two ways of comparing
// versions are pinned here: as one number made of the joined digits, and part by part.
class TestUpdate : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void versionNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("number");
    QTest::newRow("four parts") << QStringLiteral("1.2.0.15") << true << 12015;
    QTest::newRow("digits run together") << QStringLiteral("1.10.0.0") << true << 11000;
    QTest::newRow("two parts") << QStringLiteral("1.2") << true << 12;
    // The joined digits must fit a signed 32-bit integer. 2147483647 is the largest such value,
    // and the next row, one higher, must give no number instead of a wrapped one.
    QTest::newRow("max") << QStringLiteral("2.147.483.647") << true << 2147483647;
    QTest::newRow("overflow") << QStringLiteral("2.147.483.648") << false << 0;
    QTest::newRow("long overflow") << QStringLiteral("9.9.9.99999999999999") << false << 0;
    QTest::newRow("letter") << QStringLiteral("1.2.0.x") << false << 0;
    QTest::newRow("sign") << QStringLiteral("-1.2.0.0") << false << 0;
    QTest::newRow("plus") << QStringLiteral("+1.2.0.0") << false << 0;
    QTest::newRow("blank") << QStringLiteral("1.2. 0.0") << false << 0;
    QTest::newRow("empty") << QString() << false << 0;
    QTest::newRow("dots only") << QStringLiteral("...") << false << 0;
    QTest::newRow("em dash") << QStringLiteral("—") << false << 0;
    // These characters count as digits in Unicode, and QChar::isDigit() accepts them, so the row
    // holds the parser to the ASCII digits 0 to 9.
    QTest::newRow("arabic-indic digits") << QStringLiteral("\u0661.\u0662") << false << 0;
  }
  void versionNumbers() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    const auto got = versionNumber(text);
    QCOMPARE(got.has_value(), ok);
    // In the rejected rows the number column is mere filler. There is nothing to dereference then,
    // so it is compared only when a number is expected.
    if (ok)
      QTEST(int(*got), "number");
  }

  // An offer needs a readable version on both sides, a higher number in the document and a usable
  // download address. Each refused row breaks one of these or the document itself.
  void offer_data() {
    QTest::addColumn<QString>("own");
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("offered");
    QTest::newRow("newer") << QStringLiteral("1.2.0.15") << serviceDocument("1.2.0.16") << true;
    QTest::newRow("same") << QStringLiteral("1.2.0.15") << serviceDocument("1.2.0.15") << false;
    QTest::newRow("older") << QStringLiteral("1.2.0.15") << serviceDocument("1.2.0.14") << false;
    QTest::newRow("1.10 beats 2.0") << QStringLiteral("2.0.0.0") << serviceDocument("1.10.0.0") << true;
    QTest::newRow("1.2 below 1.1.9.9") << QStringLiteral("1.1.9.9") << serviceDocument("1.2") << false;
    // Blanks around the element's text are dropped before the number is read, which leaves 1001
    // against 1000. A blank between the parts is still refused, as the versionNumbers rows show.
    QTest::newRow("blanks around the version")
        << QStringLiteral("1.0.0.0") << serviceDocument("\n 1.0.0.1 \n") << true;
    QTest::newRow("empty version") << QStringLiteral("1.0.0.0") << serviceDocument("") << false;
    QTest::newRow("letter in version") << QStringLiteral("1.0.0.0") << serviceDocument("1.2.0.x") << false;
    QTest::newRow("own version unknown") << QStringLiteral("—") << serviceDocument("9.9.9.9") << false;
    QTest::newRow("no download element")
        << QStringLiteral("1.0.0.0") << QByteArray("<s><app><version>2.0.0.0</version></app></s>") << false;
    QTest::newRow("no app") << QStringLiteral("1.0.0.0") << QByteArray("<s><version>2.0.0.0</version></s>")
                            << false;
    // Chopping three characters takes the line break, the closing bracket and the last letter of
    // the root's end tag. The version and download elements are intact by then, so a reader that
    // stopped at the first match would wrongly offer the update.
    QTest::newRow("not well-formed") << QStringLiteral("1.0.0.0") << serviceDocument("2.0.0.0").chopped(3)
                                     << false;
    QTest::newRow("HTML error page") << QStringLiteral("1.0.0.0")
                                     << QByteArray("<html><body>404</body></html>") << false;
    // The version is newer in this row and the two after it, so the address alone decides: http
    // and https with a host pass, other schemes or a missing host do not.
    QTest::newRow("download not http")
        << QStringLiteral("1.0.0.0") << serviceDocument("2.0.0.0", "file:///etc/passwd") << false;
    QTest::newRow("download https") << QStringLiteral("1.0.0.0")
                                    << serviceDocument("2.0.0.0", "https://z.example/i.run") << true;
    QTest::newRow("download without host")
        << QStringLiteral("1.0.0.0") << serviceDocument("2.0.0.0", "http://") << false;
  }
  void offer() {
    QFETCH(QString, own);
    QFETCH(QByteArray, document);
    QFETCH(bool, offered);
    const auto got = newerVersion(own, document);
    // Just the presence of an offer is compared. What the offer holds is not looked at here.
    QCOMPARE(got.has_value(), offered);
  }

  // Part by part, as numbers: what the installer's own version must not be
  // below, whatever the digits run together make.
  void olderByParts_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("than");
    QTest::addColumn<bool>("older");
    // The joined digits would say the opposite, 10100 against 1100. By parts the second one
    // decides, 0 against 1, and the version is older.
    QTest::newRow("1.0.10.0 below 1.1.0.0")
        << QStringLiteral("1.0.10.0") << QStringLiteral("1.1.0.0") << true;
    QTest::newRow("1.10.0.0 below 2.0.0.0")
        << QStringLiteral("1.10.0.0") << QStringLiteral("2.0.0.0") << true;
    QTest::newRow("newer last part") << QStringLiteral("1.2.0.16") << QStringLiteral("1.2.0.15") << false;
    QTest::newRow("same") << QStringLiteral("1.2.0.15") << QStringLiteral("1.2.0.15") << false;
    QTest::newRow("leading zeros") << QStringLiteral("1.02.0.0") << QStringLiteral("1.2.0.0") << false;
    QTest::newRow("missing parts are 0") << QStringLiteral("1.2") << QStringLiteral("1.2.0.1") << true;
    QTest::newRow("longer is newer") << QStringLiteral("1.2.0.0.1") << QStringLiteral("1.2") << false;
    // The second part does not fit a 32-bit integer. It must still compare as larger than 9, not
    // wrap round or turn the version into an unreadable one.
    QTest::newRow("beyond 32 bits") << QStringLiteral("1.99999999999999999999") << QStringLiteral("1.9")
                                    << false;
    QTest::newRow("blanks around") << QStringLiteral(" 2.0.0.0\n") << QStringLiteral("1.0.0.0") << false;
    // An unreadable version counts as older, although its first part, 9, is above 1. The next row
    // is the other side: against an unreadable own version nothing counts as older.
    QTest::newRow("letter") << QStringLiteral("9.0.0.x") << QStringLiteral("1.0.0.0") << true;
    QTest::newRow("own unknown") << QStringLiteral("1.0.0.0") << QStringLiteral("—") << false;
  }
  void olderByParts() {
    QFETCH(QString, version);
    QFETCH(QString, than);
    // The leading colons are needed: inside the class the plain name finds this slot, which takes
    // no arguments, and the call would not compile.
    QTEST(::olderByParts(version, than), "older");
  }

  // First child of each name wins; other elements, order and attributes do
  // not matter; external entities are not fetched.
  void serviceDocuments() {
    // The root has an arbitrary name, the order of the elements is mixed and each wanted element
    // has a rival later on. The blanks around the stream address must be gone from the result.
    const auto doc = readServiceDocument(
        "<root a=\"1\"><stream><address> http://s/1 </address><address>http://s/2</address></stream>"
        "<inny/><app x=\"y\"><download>http://d/1</download><extra/><version>1.0.0.2</version></app>"
        "<app><version>9.9.9.9</version><download>http://d/2</download></app></root>");
    QVERIFY(doc);
    QCOMPARE(doc->version, QStringLiteral("1.0.0.2"));
    QCOMPARE(doc->download, QStringLiteral("http://d/1"));
    QCOMPARE(doc->streamAddress, QStringLiteral("http://s/1"));

    // Element names are case-sensitive. The document is still well-formed, so it is read
    // successfully and just its version stays empty.
    const auto caseMatters =
        readServiceDocument("<r><App><version>2</version><download>http://d</download></App></r>");
    QVERIFY(caseMatters);
    QVERIFY(caseMatters->version.isEmpty());

    const auto external = readServiceDocument(
        "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><r><app><version>&e;</version>"
        "<download>http://d</download></app></r>");
    QVERIFY(!external || !external->version.contains(QLatin1Char('\n')));

    QVERIFY(!readServiceDocument(QByteArray()));
    QVERIFY(!readServiceDocument("<r><app></r>"));
  }

  // The previous value is an input because the gauge must not jump back: it is what remains when
  // the total is unknown or when the new percentage would be lower.
  void progress_data() {
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("percent");
    QTest::newRow("nothing yet") << qint64(0) << qint64(1000) << 0 << 0;
    QTest::newRow("all at once") << qint64(1000) << qint64(1000) << 0 << 100;
    QTest::newRow("1 of 3") << qint64(1) << qint64(3) << 0 << 33;
    QTest::newRow("unknown total keeps") << qint64(500) << qint64(0) << 12 << 12;
    QTest::newRow("negative total keeps") << qint64(500) << qint64(-1) << 7 << 7;
    // Here 5000 of 1000 would be 500 percent, so the result is capped at 100.
    QTest::newRow("more than declared") << qint64(5000) << qint64(1000) << 40 << 100;
    QTest::newRow("never backwards") << qint64(10) << qint64(1000) << 50 << 50;
    // Multiplying 2^61 by 100 before dividing would overflow a signed 64-bit integer. This row and
    // the next two fail if the percentage is computed that way.
    QTest::newRow("2^62 half") << (qint64(1) << 61) << (qint64(1) << 62) << 0 << 50;
    QTest::newRow("2^62 of 2^62") << (qint64(1) << 62) << (qint64(1) << 62) << 0 << 100;
    QTest::newRow("max of max") << qint64(INT64_MAX) << qint64(INT64_MAX) << 0 << 100;
    // Even at this ordinary size 26214400 times 100 is 2621440000, more than a 32-bit integer
    // holds, so the arithmetic has to be 64-bit.
    QTest::newRow("50 MB step") << qint64(26214400) << qint64(52428800) << 49 << 50;
  }
  void progress() {
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(int, previous);
    QTEST(progressPercent(received, total, previous), "percent");
  }

  // The text in the change column selects a branch in signature() and must match it letter for
  // letter. An unknown name would leave the file untouched and give the verdict for a valid one.
  void signature_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("verdict");
    using installer::Verdict;
    QTest::newRow("valid") << QStringLiteral("none") << int(Verdict::Valid);
    QTest::newRow("payload byte flipped") << QStringLiteral("flip payload") << int(Verdict::BadSignature);
    QTest::newRow("signature byte flipped") << QStringLiteral("flip signature") << int(Verdict::BadSignature);
    QTest::newRow("version relabelled") << QStringLiteral("relabel") << int(Verdict::BadSignature);
    QTest::newRow("wrong key") << QStringLiteral("other key") << int(Verdict::BadSignature);
    QTest::newRow("signed for another version")
        << QStringLiteral("expect other") << int(Verdict::WrongVersion);
    QTest::newRow("boundary moved into the version") << QStringLiteral("shift") << int(Verdict::BadSignature);
    QTest::newRow("short trailer") << QStringLiteral("cut") << int(Verdict::NoTrailer);
    QTest::newRow("no trailer") << QStringLiteral("unsigned") << int(Verdict::NoTrailer);
    QTest::newRow("empty file") << QStringLiteral("empty") << int(Verdict::NoTrailer);
  }
  void signature() {
    QFETCH(QString, change);
    QFETCH(int, verdict);
    const auto pair = installer::generateKeyPair();
    const auto other = installer::generateKeyPair();
    QVERIFY(pair && other);
    // The zero byte in the middle makes the payload binary: code treating it as a C string would
    // stop there. The final 1 is needed by the shift case.
    const std::string payload = std::string("#!/bin/sh\nexit 0\n") + '\0' + "archive...1";
    const auto signedFile = installer::sign(payload, "1.0.0.2", pair->secretKey);
    QVERIFY(signedFile);
    std::string file = *signedFile;
    auto key = pair->publicKey;
    std::string expected = "1.0.0.2";
    const std::size_t trailerAt = payload.size();
    if (change == u"flip payload")
      file[3] ^= 1;
    else if (change == u"flip signature")
      file[file.size() - 1] ^= 0x80;
    else if (change == u"relabel") {
      file[trailerAt + installer::kMagic.size() + 6] = '3';
      expected = "1.0.0.3";
    } else if (change == u"other key")
      key = other->publicKey;
    else if (change == u"expect other")
      expected = "1.0.0.3";
    else if (change == u"shift") {
      // The payload's last byte presented as the version's first one.
      file = payload.substr(0, payload.size() - 1) + std::string(installer::kMagic) + "11.0.0.2" + char(8) +
             file.substr(file.size() - installer::kSignatureBytes);
      expected = "11.0.0.2";
    } else if (change == u"cut")
      file.resize(file.size() - 10);
    else if (change == u"unsigned")
      file = payload;
    else if (change == u"empty")
      file.clear();
    QCOMPARE(int(installer::verify(view(file), key, expected)), verdict);
  }

  void keysRoundTrip() {
    const auto pair = installer::generateKeyPair();
    QVERIFY(pair);
    const std::string hex = installer::toHex(pair->publicKey.data(), pair->publicKey.size());
    // Two hexadecimal digits per byte, so 64 digits stand for a 32-byte key.
    QCOMPARE(hex.size(), size_t(64));
    QCOMPARE(installer::publicKeyFromHex(hex), std::optional(pair->publicKey));
    // One digit short, then the right length with letters that are not hexadecimal: both must give
    // no key.
    QVERIFY(!installer::publicKeyFromHex(hex.substr(1)));
    QVERIFY(!installer::publicKeyFromHex(std::string(64, 'g')));
    // Signing refuses a version text that is empty or 65 characters long, instead of writing a
    // trailer with it.
    QVERIFY(!installer::sign("x", "", pair->secretKey));
    QVERIFY(!installer::sign("x", std::string(65, '1'), pair->secretKey));
  }
};

QTEST_GUILESS_MAIN(TestUpdate)
#include "tst_update.moc"
