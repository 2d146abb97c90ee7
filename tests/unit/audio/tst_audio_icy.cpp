// The pure HTTP/ICY parsing: answer heads and metadata interleaving.
#include "platform/audio/icyprotocol.h"

#include <QTest>

using audio::icy::Deinterleaver;
using audio::icy::parseHead;

// The head tests give whole answers to the parsing functions and compare the fields. The
// deinterleave tests build a body with block(), pass it through run() in pieces of a chosen size,
// and compare the collected audio and metadata. Nothing here needs a socket or an event loop.
class TestIcyProtocol : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void head_data();
  void head();
  void headersIcyFirstAsSent();
  void headEndNeedsBlankLine();
  void ffmpegHeaders();
  void deinterleave_data();
  void deinterleave();
  void deinterleaveAnySplit();
};

// Status 0 marks text that must not parse as a head at all; the other columns are then not
// compared. A metaInt of 0 stands for an interval that is absent or unusable.
void TestIcyProtocol::head_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<int>("status");
  QTest::addColumn<QByteArray>("contentType");
  QTest::addColumn<int>("metaInt");
  QTest::newRow("old ICY server") << QByteArray(
                                         "ICY 200 OK\r\nicy-metaint:8192\r\ncontent-type:audio/mpeg\r\n\r\n")
                                  << 200 << QByteArray("audio/mpeg") << 8192;
  // The expected type is in lower case and without its parameters: "Audio/MPEG; charset=x" becomes
  // "audio/mpeg".
  QTest::newRow("http with parameters")
      << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: Audio/MPEG; charset=x\r\n\r\n") << 200
      << QByteArray("audio/mpeg") << 0;
  QTest::newRow("bare LF lines") << QByteArray("HTTP/1.0 404 Not Found\nContent-Type: text/html\n\n") << 404
                                 << QByteArray("text/html") << 0;
  // The whole value has to be a number: 12x gives 0, not 12. The next row has twenty nines, more
  // than 64 bits can hold, and must also give 0 rather than a wrapped value.
  QTest::newRow("metaint not a number")
      << QByteArray("HTTP/1.0 200 OK\r\nicy-metaint: 12x\r\n\r\n") << 200 << QByteArray() << 0;
  QTest::newRow("metaint absurd") << QByteArray("HTTP/1.0 200 OK\r\nicy-metaint:99999999999999999999\r\n\r\n")
                                  << 200 << QByteArray() << 0;
  QTest::newRow("not a status line") << QByteArray("<html>\r\n\r\n") << 0 << QByteArray() << 0;
  QTest::newRow("status without code") << QByteArray("HTTP/1.0 OK\r\n\r\n") << 0 << QByteArray() << 0;
}

void TestIcyProtocol::head() {
  QFETCH(QByteArray, text);
  QFETCH(int, status);
  QFETCH(QByteArray, contentType);
  QFETCH(int, metaInt);
  const auto head = parseHead(text.toStdString());
  QCOMPARE(head.has_value(), status != 0);
  if (head) {
    QCOMPARE(head->status, status);
    QCOMPARE(QByteArray::fromStdString(head->contentType), contentType);
    QCOMPARE(head->metaInt, static_cast<std::size_t>(metaInt));
  }
}

// Lines starting with icy- move to the front, and both groups keep the order in which they were
// sent. The status line and the line without a colon are left out. The spacing after the colon and
// the non-UTF-8 bytes stay as received.
void TestIcyProtocol::headersIcyFirstAsSent() {
  const std::string text =
      "HTTP/1.0 302 Found\r\nServer: x\r\nicy-name:Zefirada; \xb1\xe6\r\n"
      "Location: /other\r\nicy-br: 128\r\nbroken line\r\n\r\n";
  const auto head = parseHead(text);
  QVERIFY(head);
  const std::vector<std::string> expected = {"icy-name:Zefirada; \xb1\xe6", "icy-br: 128", "Server: x",
                                             "Location: /other"};
  QCOMPARE(head->lines, expected);
  QCOMPARE(head->location, std::string("/other"));
}

// The result is the offset of the first body byte, just past the blank line: 15 characters and two
// CRLFs give 19, 10 characters and two LFs give 12. A head that ends after a single line break is
// not complete yet and gives npos.
void TestIcyProtocol::headEndNeedsBlankLine() {
  QCOMPARE(audio::icy::headEnd("HTTP/1.0 200 OK\r\nA: b\r\n"), std::string_view::npos);
  QCOMPARE(audio::icy::headEnd("HTTP/1.0 200 OK\r\n\r\nbody"), std::size_t{19});
  QCOMPARE(audio::icy::headEnd("ICY 200 OK\n\nbody"), std::size_t{12});
}

// Only the first colon separates name and value, so "Radio: One" stays whole. Unlike parseHead,
// the space after that colon is removed.
void TestIcyProtocol::ffmpegHeaders() {
  const auto lines = audio::icy::headersFromFfmpeg("icy-name: Radio: One\nicy-br: 128\nnonsense\n");
  const std::vector<std::string> expected = {"icy-name:Radio: One", "icy-br:128"};
  QCOMPARE(lines, expected);
}

namespace {

struct Split {
  std::string audio;
  std::vector<std::string> blocks;
};

// One Deinterleaver serves all the pieces, so its position in the audio or in a block has to carry
// over from one feed() to the next. The chunk must be above 0 or the loop would not advance;
// substr() shortens the last piece. Each block is copied because it arrives as a view.
Split run(std::size_t metaInt, const std::string& body, std::size_t chunk) {
  Deinterleaver d(metaInt);
  Split out;
  for (std::size_t i = 0; i < body.size(); i += chunk) {
    d.feed(std::string_view(body).substr(i, chunk), out.audio,
           [&out](std::string_view block) { out.blocks.emplace_back(block); });
  }
  return out;
}

// Builds a block as it stands in the stream: a length byte counting units of 16, then the text
// padded with zeros. A text of 35 bytes gives 3 and 13 zeros; an empty text gives a lone zero
// byte. The byte holds at most 255, so the text may not exceed 4080 bytes.
std::string block(const std::string& text) {
  const std::size_t n = (text.size() + 15) / 16;
  std::string padded = text;
  padded.resize(n * 16, '\0');
  return std::string(1, static_cast<char>(n)) + padded;
}

}  // namespace

void TestIcyProtocol::deinterleave_data() {
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<QByteArray>("audio");
  QTest::addColumn<QByteArrayList>("blocks");
  const std::string title = "StreamTitle='A; b \xb1\xe6';StreamUrl='';";
  // The expected blocks are the bare titles, so the padding has to be removed, while the semicolon
  // inside the title must not cut it. The last two audio bytes are fewer than the interval of 4
  // and still come out.
  QTest::newRow("title with ; and non-UTF-8")
      << QByteArray::fromStdString("abcd" + block(title) + "efgh" + block(title) + "ij")
      << QByteArray("abcdefghij")
      << QByteArrayList{QByteArray::fromStdString(title), QByteArray::fromStdString(title)};
  // A zero length byte is dropped from the audio and reports no block. It is appended as a char
  // because a C string would end at it.
  QTest::newRow("length 0 blocks") << QByteArray::fromStdString(std::string("abcd") + '\0' + "efgh" + '\0')
                                   << QByteArray("abcdefgh") << QByteArrayList{};
  // The fixed text takes 15 characters, so the total is 4080, or 255 units. A length byte of 255
  // is negative in a signed char and has to be read as unsigned.
  const std::string full = "StreamTitle='" + std::string(4080 - 15, 'x') + "';";
  QTest::newRow("4080 bytes, no padding")
      << QByteArray::fromStdString("abcd" + block(full) + "ef") << QByteArray("abcdef")
      << QByteArrayList{QByteArray::fromStdString(full)};
}

void TestIcyProtocol::deinterleave() {
  QFETCH(QByteArray, body);
  QFETCH(QByteArray, audio);
  QFETCH(QByteArrayList, blocks);
  const Split out = run(4, body.toStdString(), body.size());
  QCOMPARE(QByteArray::fromStdString(out.audio), audio);
  // Compared before the loop, which would otherwise index past the end of the expected list.
  QCOMPARE(static_cast<qsizetype>(out.blocks.size()), blocks.size());
  for (std::size_t i = 0; i < out.blocks.size(); ++i) {
    QCOMPARE(QByteArray::fromStdString(out.blocks[i]), blocks[static_cast<qsizetype>(i)]);
  }
}

// The network cuts the body anywhere; the result must not depend on where.
void TestIcyProtocol::deinterleaveAnySplit() {
  const std::string body =
      "0123456789" + block("StreamTitle='x';") + "abcdefghij" + block("StreamTitle='y';") + "KLM";
  const Split whole = run(10, body, body.size());
  QCOMPARE(whole.audio, std::string("0123456789abcdefghijKLM"));
  // The body has 57 bytes, so pieces of 1 to 56 put cuts inside the audio, between a length byte
  // and its text, and inside the text. The unsplit result is checked against a literal first, to
  // give these comparisons a known base.
  for (std::size_t chunk = 1; chunk < body.size(); ++chunk) {
    const Split parts = run(10, body, chunk);
    QCOMPARE(parts.audio, whole.audio);
    QCOMPARE(parts.blocks, whole.blocks);
  }
}

QTEST_APPLESS_MAIN(TestIcyProtocol)
#include "tst_audio_icy.moc"
