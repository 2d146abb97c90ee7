// The common routines, against real files, processes and an X server.

#include "core/metody.h"
#include "core/scrambling.h"

#include <xcb/xcb.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <ios>

namespace {

// Runs the common routines on table rows and on files, processes and environment variables
// prepared on the spot. Two subjects need more set-up: put, note and buildElf assemble small ELF
// images in which WersjaPliku must find or refuse a version, and startPrivateX provides an X
// server on which the test itself plays the compositor for CienOkna. Tests that change the
// environment hold a ZmiennaSrodowiska, so later tests see the former values. The XML samples are
// found through ETEROFON_SOURCE_DIR, which must be set.
QString dane(const QString& nazwa) {
  return qEnvironmentVariable("ETEROFON_SOURCE_DIR") + QStringLiteral("/tests/data/core/") + nazwa;
}

// Replaces the whole content, so a loop can reuse one path. The file is closed on return, which
// puts all bytes in place before the tested routine opens it.
bool zapisz(const QString& sciezka, const QByteArray& tresc) {
  QFile file(sciezka);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(tresc) == tresc.size();
}

// Restores an environment variable when the test ends.
class ZmiennaSrodowiska {
public:
  // Whether the variable was set is remembered apart from its value, because a variable set to
  // nothing and one not set must be restored differently.
  explicit ZmiennaSrodowiska(const char* nazwa)
      : m_nazwa(nazwa),
        m_byla(qEnvironmentVariableIsSet(nazwa)),
        m_wartosc(qgetenv(nazwa)) {}
  // A failed QVERIFY or QCOMPARE returns from the test function, and the destructor restores the
  // variable on that path too.
  ~ZmiennaSrodowiska() {
    if (m_byla) {
      qputenv(m_nazwa, m_wartosc);
    } else {
      qunsetenv(m_nazwa);
    }
  }

private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* m_nazwa;
  bool m_byla;
  QByteArray m_wartosc;
};

// A small ELF file with one note area, listed by a section, a segment or both.
struct ElfFixture {
  bool is64 = true;
  bool bigEndian = false;
  bool sections = true;
  bool segments = false;
  QByteArray notes;
  // Added to the note offset written in the tables, while the notes themselves stay where they
  // are. Any value but 0 makes the tables point elsewhere.
  quint64 noteOffsetShift = 0;
  // Added to the recorded size only; the notes do not grow.
  quint64 noteSizeShift = 0;
  // The count written in the header. Two is the truth: the empty first section and the note
  // section.
  quint64 sectionCount = 2;
};

// Writes the low size bytes of value in the chosen byte order. With size 4, 0x01020304 becomes 01
// 02 03 04 in big-endian and 04 03 02 01 in little-endian. The array must already reach at + size.
void put(QByteArray& bytes, qsizetype at, quint64 value, int size, bool bigEndian) {
  for (int i = 0; i < size; ++i) {
    const int shift = 8 * (bigEndian ? size - 1 - i : i);
    bytes[at + i] = static_cast<char>((value >> shift) & 0xff);
  }
}

// Builds one note: three 4-byte fields for name size, descriptor size and type, then the padded
// name, then the words. "Eterofon" with its zero takes 9 bytes, padded to 12, so with four words
// the note is 12 + 12 + 16 = 40 bytes. A nameSize other than 0 changes the recorded size only,
// which gives a note that lies about itself.
QByteArray note(const QByteArray& name, quint32 type, const QList<quint32>& words, bool bigEndian,
                quint32 nameSize = 0) {
  QByteArray bytes(12, '\0');
  put(bytes, 0, nameSize != 0 ? nameSize : static_cast<quint32>(name.size() + 1), 4, bigEndian);
  put(bytes, 4, static_cast<quint64>(words.size()) * 4, 4, bigEndian);
  put(bytes, 8, type, 4, bigEndian);
  QByteArray padded = name + '\0';
  // The outer remainder matters for a name that already fits: "GNU" with its zero is 4 bytes and
  // gets no padding, not 4 more.
  padded.append((4 - padded.size() % 4) % 4, '\0');
  bytes += padded;
  for (const quint32 word : words) {
    QByteArray four(4, '\0');
    put(four, 0, word, 4, bigEndian);
    bytes += four;
  }
  return bytes;
}

// Lays the file out at fixed places: header at 0, notes at 256, section table at 512, segment
// table at 1024. Fields not written stay zero. The notes must stay below 256 bytes, or they would
// run into the section table.
QByteArray buildElf(const ElfFixture& f) {
  constexpr qsizetype kNotesAt = 256;
  constexpr qsizetype kSectionsAt = 512;
  constexpr qsizetype kSegmentsAt = 1024;
  QByteArray bytes(2048, '\0');
  bytes.replace(0, 4,
                "\x7f"
                "ELF");
  // These bytes give the class (32 or 64 bits), the byte order and the format version. Every later
  // field depends on the first two.
  bytes[4] = f.is64 ? 2 : 1;
  bytes[5] = f.bigEndian ? 2 : 1;
  bytes[6] = 1;
  // Offsets and sizes in the tables are 8 bytes wide in a 64-bit file and 4 in a 32-bit one, so
  // most positions below are counted in words.
  const int word = f.is64 ? 8 : 4;
  // Position of the segment table's offset in the header; the section table's offset follows one
  // word later.
  const qsizetype tables = f.is64 ? 32 : 28;
  // Skips both table offsets, 4 bytes of flags and the 2-byte header size, to reach the entry size
  // of the segment table: 32 + 16 + 6 = 54 in 64 bits, 28 + 8 + 6 = 42 in 32 bits.
  const qsizetype sizes = tables + 2 * word + 6;
  if (f.segments) {
    put(bytes, tables, kSegmentsAt, word, f.bigEndian);
    put(bytes, sizes, f.is64 ? 56 : 32, 2, f.bigEndian);
    put(bytes, sizes + 2, 1, 2, f.bigEndian);
    // Segment type 4 marks notes.
    put(bytes, kSegmentsAt, 4, 4, f.bigEndian);
    // In 64 bits the flags stand before the offset, which moves it from 4 to 8.
    const qsizetype offsetField = kSegmentsAt + (f.is64 ? 8 : 4);
    put(bytes, offsetField, kNotesAt + f.noteOffsetShift, word, f.bigEndian);
    // The size in the file comes three words after the offset, past the two addresses.
    put(bytes, offsetField + 3 * word, static_cast<quint64>(f.notes.size()) + f.noteSizeShift, word,
        f.bigEndian);
  }
  if (f.sections) {
    const qsizetype entry = f.is64 ? 64 : 40;
    put(bytes, tables + word, kSectionsAt, word, f.bigEndian);
    put(bytes, sizes + 4, static_cast<quint64>(entry), 2, f.bigEndian);
    put(bytes, sizes + 6, f.sectionCount, 2, f.bigEndian);
    // Entry 0 is left as zeros, as ELF reserves it, so the note section is the second one.
    const qsizetype noteSection = kSectionsAt + entry;
    // Section type 7 marks notes.
    put(bytes, noteSection + 4, 7, 4, f.bigEndian);
    put(bytes, noteSection + 8 + 2 * word, kNotesAt + f.noteOffsetShift, word, f.bigEndian);
    put(bytes, noteSection + 8 + 3 * word, static_cast<quint64>(f.notes.size()) + f.noteSizeShift, word,
        f.bigEndian);
  }
  // The replaced range is as long as the notes, so nothing behind it moves and the offsets above
  // hold.
  bytes.replace(kNotesAt, f.notes.size(), f.notes);
  return bytes;
}

}  // namespace

class TestMetody : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void dodajUkosnik_data() {
    QTest::addColumn<QString>("sciezka");
    QTest::addColumn<QString>("wynik");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("root") << "/"
                          << "/";
    QTest::newRow("ends with separator") << "/home/ala/"
                                         << "/home/ala/";
    QTest::newRow("no separator") << "/home/ala"
                                  << "/home/ala/";
    QTest::newRow("relative") << "skins"
                              << "skins/";
  }
  void dodajUkosnik() {
    QFETCH(QString, sciezka);
    QFETCH(QString, wynik);
    QCOMPARE(DodajUkosnik(sciezka), wynik);
  }

  void czasSluchaniaTekst_data() {
    QTest::addColumn<int>("sekundy");
    QTest::addColumn<QString>("tekst");
    QTest::newRow("0") << 0 << "00:00:00";
    QTest::newRow("59") << 59 << "00:00:59";
    QTest::newRow("3599") << 3599 << "00:59:59";
    QTest::newRow("3600") << 3600 << "01:00:00";
    QTest::newRow("3725") << 3725 << "01:02:05";
    QTest::newRow("hours beyond two digits") << 360000 << "100:00:00";
    // 2147483647 seconds are 596523 full hours and 847 seconds, which is 14 minutes and 7 seconds.
    QTest::newRow("largest") << std::numeric_limits<int>::max() << "596523:14:07";
  }
  void czasSluchaniaTekst() {
    QFETCH(int, sekundy);
    QFETCH(QString, tekst);
    QCOMPARE(CzasSluchaniaTekst(sekundy), tekst);
  }

  void dopelnijZerami_data() {
    QTest::addColumn<int>("liczba");
    QTest::addColumn<int>("cyfry");
    QTest::addColumn<QString>("tekst");
    QTest::newRow("padded") << 7 << 2 << "07";
    QTest::newRow("longer than asked") << 123 << 2 << "123";
    QTest::newRow("zero") << 0 << 2 << "00";
    // The sign is not counted as a digit: three digits follow the minus.
    QTest::newRow("negative") << -7 << 3 << "-007";
  }
  void dopelnijZerami() {
    QFETCH(int, liczba);
    QFETCH(int, cyfry);
    QFETCH(QString, tekst);
    QCOMPARE(DopelnijZerami(liczba, cyfry), tekst);
  }

  void skroc_data() {
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<int>("maks");
    QTest::addColumn<QString>("wynik");
    QTest::newRow("cut") << "abcdef" << 3 << "abc...";
    QTest::newRow("exactly the maximum") << "abc" << 3 << "abc";
    // With nothing kept the dots still show that text was cut, while the empty text below was not
    // cut and gets none.
    QTest::newRow("maximum 0") << "abc" << 0 << "...";
    QTest::newRow("empty with maximum 0") << "" << 0 << "";
    QTest::newRow("polish letters count once") << "Zażółć gęślą" << 5 << "Zażół...";
    // A programme title cut at 21: a character is never split in half.
    const QString twenty = QStringLiteral("Poranek z muzyką i g");
    const QString note = QStringLiteral("\U0001F3B5");
    // The note sign is the 21st character but takes two UTF-16 units, the 21st and 22nd. Cutting
    // by units would leave half of it.
    QTest::newRow("emoji at the 21st position")
        << twenty + note + QStringLiteral("ośćmi") << 21 << twenty + note + QStringLiteral("...");
    QTest::newRow("21 characters with an emoji") << twenty + note << 21 << twenty + note;
    // The letter and the flag are two characters, though they take five UTF-16 units.
    QTest::newRow("flag of two code points")
        << QStringLiteral("a\U0001F1F5\U0001F1F1b") << 2 << QStringLiteral("a\U0001F1F5\U0001F1F1...");
    QTest::newRow("combining accent") << QStringLiteral("Zo\u0301łw") << 2 << QStringLiteral("Zo\u0301...");
  }
  void skroc() {
    QFETCH(QString, tekst);
    QFETCH(int, maks);
    QFETCH(QString, wynik);
    // The maximum is passed as an 8-bit number, so rows must keep it within 0 to 255.
    QCOMPARE(Skroc(tekst, static_cast<std::uint8_t>(maks)), wynik);
  }

  void plikTekstowy_data() {
    QTest::addColumn<QByteArray>("tresc");
    QTest::addColumn<bool>("tekstowy");
    QTest::newRow("empty") << QByteArray() << true;
    // The space after \x1a is needed: a hex escape takes every hex digit that follows, so the d
    // would become part of it.
    QTest::newRow("allowed control bytes") << QByteArray("a\tb\r\nc\x1a d") << true;
    QTest::newRow("utf-8 polish") << QByteArray("Zażółć gęślą jaźń\n") << true;
    QTest::newRow("byte 0 first") << QByteArray(1, '\0') + "tekst" << false;
    QTest::newRow("byte 0 in a later block") << QByteArray(5000, 'a') + QByteArray(1, '\0') << false;
    // 2047 letters and the zero make 2048 bytes, which checks that the last byte of such a block
    // is looked at.
    QTest::newRow("byte 0 last of a block") << QByteArray(2047, 'a') + QByteArray(1, '\0') << false;
    QTest::newRow("escape byte") << QByteArray("abc\x1b[0m") << false;
    QTest::newRow("long text over many blocks") << QByteArray(100000, 'x') << true;
  }
  void plikTekstowy() {
    QFETCH(QByteArray, tresc);
    QFETCH(bool, tekstowy);
    QTemporaryDir dir;
    const QString plik = dir.filePath(QStringLiteral("plik"));
    QVERIFY(zapisz(plik, tresc));
    QCOMPARE(PlikTekstowy(plik), tekstowy);
  }

  void plikTekstowyOfWhatIsNoReadableFile() {
    QTemporaryDir dir;
    // A missing file or a folder is answered with false, without an exception.
    QVERIFY(!PlikTekstowy(dir.filePath(QStringLiteral("brak"))));
    QVERIFY(!PlikTekstowy(dir.path()));
  }

  void poprawnyXml_data() {
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<bool>("poprawny");
    QTest::newRow("element") << "<a/>" << true;
    QTest::newRow("declaration and text") << "<?xml version=\"1.0\"?><a>ąę</a>" << true;
    QTest::newRow("line break between attributes") << "<a b=\"1\"\nc=\"2\"/>" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("not closed") << "<a>" << false;
    QTest::newRow("crossed") << "<a><b></a></b>" << false;
    QTest::newRow("two roots") << "<a/><b/>" << false;
    QTest::newRow("plain text") << "file1=http://127.0.0.1/" << false;
    QTest::newRow("undeclared entity") << "<a>&x;</a>" << false;
    // Each level repeats the one before ten times, so ten letters grow to 100, 1000, 10000 and at
    // last 100000 for &e;. The text is well formed, yet it must be refused.
    QTest::newRow("entity bomb")
        << "<!DOCTYPE a [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
           "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
           "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]><a>&e;</a>"
        << false;
  }
  void poprawnyXml() {
    QFETCH(QString, tekst);
    QFETCH(bool, poprawny);
    QCOMPARE(PoprawnyXml(tekst), poprawny);
  }

  void poprawnyPlikXml_data() {
    QTest::addColumn<QString>("plik");
    QTest::addColumn<bool>("poprawny");
    QTest::newRow("attributes split by a line break") << "atrybuty_w_wierszach.xml" << true;
    QTest::newRow("declared windows-1250") << "windows1250.xml" << true;
    QTest::newRow("element not closed") << "niedomkniety.xml" << false;
    QTest::newRow("cut off") << "uciety.xml" << false;
  }
  void poprawnyPlikXml() {
    QFETCH(QString, plik);
    QFETCH(bool, poprawny);
    QCOMPARE(PoprawnyPlikXml(dane(plik)), poprawny);
  }

  void poprawnyPlikXmlOfAMissingFileThrows() {
    // A file that cannot be read is kept apart from bad XML: the first throws, the second returns
    // false.
    QVERIFY_THROWS_EXCEPTION(std::ios_base::failure, PoprawnyPlikXml(dane(QStringLiteral("brak.xml"))));
  }

  void odszyfrujOfEmptyIsEmpty() { QCOMPARE(Odszyfruj(QString()), QString()); }

  // Shows that the shift depends on a character's place within its group of three, by descrambling
  // parts of a text on their own.
  void groupsOfThreeRestartTheKey() {
    const std::string alfabet(scrambling::alphabet());
    const QString cztery = QString::fromStdString(alfabet.substr(10, 4));
    const QString zaszyfrowany = scrambleText(cztery);
    QCOMPARE(zaszyfrowany.size(), 4);
    // The fourth character is a group of its own: shifted like the first.
    QCOMPARE(Odszyfruj(zaszyfrowany.mid(3)), cztery.mid(3));
    QCOMPARE(Odszyfruj(zaszyfrowany.left(3)), cztery.left(3));
    // With seven equal letters, the places 0, 3 and 6 share one key character, and 1 and 4 share
    // the next.
    const std::string same = scrambling::shiftGroups(std::string(7, alfabet[5]), scrambling::Direction::Add);
    QCOMPARE(same[0], same[3]);
    QCOMPARE(same[1], same[4]);
    QCOMPARE(same[0], same[6]);
    // Neighbouring places may give the same letter only when their key characters are equal.
    QVERIFY(same[0] != same[1] || scrambling::key()[0] == scrambling::key()[1]);
  }

  void alphabetAndKeyAreSound() {
    const std::string_view alfabet = scrambling::alphabet();
    QCOMPARE(alfabet.size(), std::size_t{88});
    for (const char c : alfabet) {
      // Printable ASCII only, so each character fits in one byte.
      QVERIFY(c >= 32 && c <= 126);
      // A repeated character would have two positions, and shifting back could not tell which one
      // was meant.
      QCOMPARE(std::count(alfabet.begin(), alfabet.end(), c), 1);
    }
    QCOMPARE(scrambling::key().size(), std::size_t{20});
    for (const char c : scrambling::key()) {
      // The shift comes from a key character's position in the alphabet, so each one must have a
      // position.
      QVERIFY(alfabet.find(c) != std::string_view::npos);
    }
  }

  // Tries lengths 0 to 40, which end at each place of a group. The fixed seed makes a failing text
  // come back on the next run. Polish letters and the tab are not in the alphabet, yet the
  // scrambled text must consist of its characters only and still give them back.
  void scramblingRoundTripsEveryLength() {
    const QString znaki = QStringLiteral("abcXYZ019 :/?=&%.-_~#\\\"`^{}|ąćęłńóśźżĄĆĘŁŃÓŚŹŻ—„”€\t");
    QRandomGenerator losowy(25);
    for (int dlugosc = 0; dlugosc <= 40; ++dlugosc) {
      QString tekst;
      for (int i = 0; i < dlugosc; ++i) {
        tekst += znaki.at(static_cast<int>(losowy.bounded(static_cast<quint32>(znaki.size()))));
      }
      const QString zaszyfrowany = scrambleText(tekst);
      for (const QChar c : zaszyfrowany) {
        QVERIFY(scrambling::alphabet().find(static_cast<char>(c.unicode())) != std::string_view::npos);
      }
      QCOMPARE(Odszyfruj(zaszyfrowany), tekst);
    }
  }

  void charactersOutsideTheAlphabetPassThroughDescrambling() {
    // Three characters fill a group, so all its places are tried.
    QCOMPARE(Odszyfruj(QStringLiteral("\\\\\\")), QStringLiteral("\\\\\\"));
  }

  void wersjaPliku_data() {
    QTest::addColumn<QString>("plik");
    QTest::addColumn<QString>("wersja");
    QTest::newRow("executable with the note") << ETEROFON_VERSION_PROBE << ETEROFON_PROJECT_VERSION;
    // The running test program is itself an executable built without the note.
    QTest::newRow("executable without the note") << QCoreApplication::applicationFilePath() << "—";
    QTest::newRow("missing file") << "/nie/ma/takiego/pliku"
                                  << "—";
    QTest::newRow("text file") << dane(QStringLiteral("uciety.xml")) << "—";
    QTest::newRow("folder") << QDir::tempPath() << "—";
  }
  void wersjaPliku() {
    QFETCH(QString, plik);
    QFETCH(QString, wersja);
    QCOMPARE(WersjaPliku(plik), wersja);
  }

  void versionNoteIsAProperElfNote() {
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-n"), QStringLiteral(ETEROFON_VERSION_PROBE)});
    // This is false also when readelf could not be started, and then there is nothing to check.
    if (!readelf.waitForFinished()) {
      QSKIP("readelf is not available");
    }
    const QString wynik = QString::fromUtf8(readelf.readAllStandardOutput());
    QVERIFY2(wynik.contains(u".note.eterofon.version"), qPrintable(wynik));
    // 0x10 is the descriptor size: 16 bytes, four 32-bit numbers.
    QVERIFY2(wynik.contains(QRegularExpression(QStringLiteral("Eterofon\\s+0x00000010"))), qPrintable(wynik));
  }

  void wersjaPlikuOfDamagedExecutables() {
    QFile probe(QStringLiteral(ETEROFON_VERSION_PROBE));
    QVERIFY(probe.open(QIODevice::ReadOnly));
    const QByteArray calosc = probe.readAll();
    QTemporaryDir dir;
    const QString plik = dir.filePath(QStringLiteral("uszkodzony"));
    // Cut at many lengths: a version or the dash, never a crash.
    for (qsizetype dlugosc = 0; dlugosc < calosc.size(); dlugosc += 97) {
      QVERIFY(zapisz(plik, calosc.left(dlugosc)));
      const QString wersja = WersjaPliku(plik);
      // Both answers are accepted, because the note and what leads to it may survive a cut.
      QVERIFY2(wersja == u"—" || wersja == QStringLiteral(ETEROFON_PROJECT_VERSION), qPrintable(wersja));
    }
    // Random bytes over the file header and over the section table at the end.
    QRandomGenerator losowy(1025);
    // The tail is at most 4096 bytes and starts no earlier than byte 68, so it does not overlap
    // the bytes damaged in the header rounds.
    const auto ogon = static_cast<quint32>(std::min<qsizetype>(calosc.size() - 68, 4096));
    for (int proba = 0; proba < 400; ++proba) {
      QByteArray zepsuty = calosc;
      for (int i = 0; i < 8; ++i) {
        // Even rounds damage bytes 4 to 67, odd rounds the tail. The first four bytes stay, so the
        // file still passes for ELF and the reader goes on into the damage.
        const bool naglowek = proba % 2 == 0;
        const auto miejsce = naglowek ? 4 + static_cast<qsizetype>(losowy.bounded(64u))
                                      : calosc.size() - 1 - static_cast<qsizetype>(losowy.bounded(ogon));
        zepsuty[miejsce] = static_cast<char>(losowy.bounded(256u));
      }
      QVERIFY(zapisz(plik, zepsuty));
      // Any answer will do; what counts is that the call returns.
      WersjaPliku(plik);
    }
  }

  void wersjaPlikuOfCraftedElfFiles_data() {
    QTest::addColumn<bool>("is64");
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<bool>("sections");
    QTest::addColumn<bool>("segments");
    QTest::addColumn<int>("rodzaj");
    QTest::addColumn<QString>("wersja");
    // rodzaj: 0 our note, 1 after a foreign note, 2 wrong name, 3 wrong type,
    // 4 short descriptor, 5 huge name size, 6 area beyond the file,
    // 7 area size past the file, 8 huge section count, 9 large numbers.
    QTest::newRow("64-bit, little-endian, section") << true << false << true << false << 0 << "1.2.3.4";
    QTest::newRow("32-bit, big-endian, section") << false << true << true << false << 0 << "1.2.3.4";
    QTest::newRow("32-bit, segment only") << false << false << false << true << 0 << "1.2.3.4";
    QTest::newRow("64-bit, big-endian, segment only") << true << true << false << true << 0 << "1.2.3.4";
    QTest::newRow("after a build-id note") << true << false << true << false << 1 << "1.2.3.4";
    // In most refused rows both tables lead to the note, so neither way may accept it.
    QTest::newRow("another owner") << true << false << true << true << 2 << "—";
    QTest::newRow("another type") << true << false << true << true << 3 << "—";
    QTest::newRow("two numbers only") << true << false << true << true << 4 << "—";
    QTest::newRow("name size beyond the area") << true << false << true << true << 5 << "—";
    QTest::newRow("area beyond the file") << true << false << true << true << 6 << "—";
    QTest::newRow("area runs past the file") << false << false << true << false << 7 << "—";
    QTest::newRow("section count beyond the file") << true << false << true << false << 8 << "—";
    // 65536 does not fit in 16 bits, and 4294967295 would read as -1 in a signed 32-bit number.
    QTest::newRow("numbers beyond 16 bits") << false << true << true << false << 9 << "65536.0.4294967295.7";
  }
  void wersjaPlikuOfCraftedElfFiles() {
    QFETCH(bool, is64);
    QFETCH(bool, bigEndian);
    QFETCH(bool, sections);
    QFETCH(bool, segments);
    QFETCH(int, rodzaj);
    QFETCH(QString, wersja);
    ElfFixture f{is64, bigEndian, sections, segments, {}};
    const QList<quint32> numbers =
        rodzaj == 9 ? QList<quint32>{65536, 0, 4294967295u, 7} : QList<quint32>{1, 2, 3, 4};
    // The huge name size is close to the 32-bit limit: with the 12-byte header and a 16-byte
    // descriptor added, a 32-bit sum wraps round to 12 and looks harmless.
    f.notes = note("Eterofon", rodzaj == 3 ? 2 : 1, rodzaj == 4 ? QList<quint32>{1, 2} : numbers, bigEndian,
                   rodzaj == 5 ? 0xfffffff0u : 0);
    if (rodzaj == 1) {
      // The foreign note takes 12 + 4 + 20 = 36 bytes, so ours starts at 36 and is found only by
      // stepping over the first correctly.
      f.notes = note("GNU", 3, {0xdeadbeef, 1, 2, 3, 4}, bigEndian) + f.notes;
    } else if (rodzaj == 2) {
      // Only the last letter differs. The length is the same, so comparing name sizes is not
      // enough.
      f.notes = note("Eterofom", 1, numbers, bigEndian);
    } else if (rodzaj == 6) {
      // Moves the recorded offset 1 GiB on, far beyond the 2048 bytes of the file.
      f.noteOffsetShift = 1u << 30;
    } else if (rodzaj == 7) {
      // The area starts at the real note but claims 4040 bytes from 256, so it would end at 4296.
      // A good note at its start does not save it.
      f.noteSizeShift = 4000;
    } else if (rodzaj == 8) {
      // The largest count the 2-byte field can hold: at 64 bytes an entry the table would need
      // about 4 MB.
      f.sectionCount = 65535;
    }
    QTemporaryDir dir;
    const QString plik = dir.filePath(QStringLiteral("elf"));
    QVERIFY(zapisz(plik, buildElf(f)));
    QCOMPARE(WersjaPliku(plik), wersja);
  }

  void katalogTymczasowy() {
    ZmiennaSrodowiska cache("XDG_CACHE_HOME");
    QTemporaryDir dir;
    qputenv("XDG_CACHE_HOME", dir.path().toUtf8());
    const QString expected = dir.path() + QStringLiteral("/Eterofon/");
    // Created private when missing; a folder others could enter is closed.
    QCOMPARE(KatalogTymczasowy(), expected);
    // Qt keeps owner, user, group and others in four hex digits. The mask drops the owner digit,
    // and 0x0700 means full rights for the user and none for the rest.
    QCOMPARE(QFileInfo(expected).permissions() & 0x0777, QFileDevice::Permissions(0x0700));
    // Opens the folder to everyone; the next call has to take the rights of group and others away
    // again.
    QVERIFY(QFile::setPermissions(expected, QFileDevice::Permissions(0x7777)));
    QCOMPARE(KatalogTymczasowy(), expected);
    QCOMPARE(QFileInfo(expected).permissions() & 0x0077, QFileDevice::Permissions());
    // A name planted as a link to elsewhere is not used.
    QDir(expected).removeRecursively();
    // The link leads to a folder that exists, so following it would seem to work. The answer must
    // be empty all the same.
    QVERIFY(QFile::link(QDir::tempPath(), dir.path() + QStringLiteral("/Eterofon")));
    QCOMPARE(KatalogTymczasowy(), QString());
    // Without the variable, the user's ~/.cache.
    ZmiennaSrodowiska home("HOME");
    // The folder dom does not exist beforehand, and the path below it is still expected.
    qputenv("HOME", dir.filePath(QStringLiteral("dom")).toUtf8());
    qunsetenv("XDG_CACHE_HOME");
    QCOMPARE(KatalogTymczasowy(), dir.filePath(QStringLiteral("dom/.cache/Eterofon/")));
  }

  void katalogSpecjalny() {
    QCOMPARE(KatalogSpecjalny(5), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    QVERIFY(!KatalogSpecjalny(5).isEmpty());
    // A number without a folder gives an empty path.
    QCOMPARE(KatalogSpecjalny(26), QString());
  }

  void listaKatalogow() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Ciemna")));
    QVERIFY(zapisz(dir.filePath(QStringLiteral("jasna.qss")), "x"));
    QVERIFY(zapisz(dir.filePath(QStringLiteral(".ukryta")), "x"));
    QStringList lista{QStringLiteral("już była")};
    ListaKatalogow(dir.path() + u'/', lista);
    // Folders are read in no fixed order, so the new names are sorted. The first element stays out
    // of the sort to show that the list is added to, not replaced.
    std::sort(lista.begin() + 1, lista.end());
    QCOMPARE(lista, (QStringList{"już była", ".ukryta", "Ciemna", "jasna.qss"}));
  }

  void listaKatalogowOfEmptyOrMissingFolder() {
    QTemporaryDir dir;
    QStringList lista;
    ListaKatalogow(dir.path() + u'/', lista);
    // A missing folder adds nothing and is no error.
    ListaKatalogow(dir.filePath(QStringLiteral("brak/")), lista);
    QVERIFY(lista.isEmpty());
  }

  void sciezkaDzwieku() {
    const QString folder = QCoreApplication::applicationDirPath();
    QCOMPARE(SciezkaDzwieku(1), folder + QStringLiteral("/nowy_rss.mp3"));
    QCOMPARE(SciezkaDzwieku(2), folder + QStringLiteral("/na_zywo.mp3"));
    QCOMPARE(SciezkaDzwieku(3), QString());
  }

  void uruchomICzekajWaitsForTheEnd() {
    QTemporaryDir dir;
    const QString skrypt = dir.filePath(QStringLiteral("eterionadmin"));
    // The script creates its second argument only after 0.3 seconds, so the file is there on
    // return only if the call waited.
    QVERIFY(zapisz(skrypt, "#!/bin/sh\nsleep 0.3\ntouch \"$2\"\n"));
    QVERIFY(QFile::setPermissions(skrypt, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString znak = dir.filePath(QStringLiteral("koniec z odstępem"));
    // The name contains spaces and is given in quotes; it has to arrive as one argument.
    QCOMPARE(UruchomICzekaj(skrypt, QStringLiteral("/ustawStart \"%1\"").arg(znak)), QString());
    QVERIFY(QFile::exists(znak));
  }

  void uruchomICzekajReportsAFailedStart() {
    // Failure comes back as a message for the user, which names the program; success is an empty
    // text.
    const QString blad = UruchomICzekaj(QStringLiteral("/nie/ma/eterionadmin"), QStringLiteral("/usunStart"));
    QVERIFY(blad.contains(u"/nie/ma/eterionadmin"));
    QVERIFY(blad.startsWith(u"Nie można uruchomić"));
  }

  void polaczenieInternetoweWhenNothingCanTell() {
    // No network manager runs here: the connection is taken to exist.
    if (QProcess::execute(QStringLiteral("sh"),
                          {QStringLiteral("-c"), QStringLiteral("pidof NetworkManager")}) == 0) {
      QSKIP("a NetworkManager runs on this machine");
    }
    QVERIFY(PolaczenieInternetowe());
  }

  void cienOknaWithoutADisplay() {
    ZmiennaSrodowiska display("DISPLAY");
    ZmiennaSrodowiska wayland("WAYLAND_DISPLAY");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    QVERIFY(!CienOkna());
    // The test starts no Wayland server: the variable alone decides.
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    QVERIFY(CienOkna());
  }

  // Defined below the class, after startPrivateX, which it calls.
  void cienOknaFollowsTheCompositorSelection();
};

// A private X server: shadows only while someone owns _NET_WM_CM_S0.
// Starts Xvfb on a free display and connects to it; other X servers on this
// machine may take a display number at the same moment, so a start that
// cannot be reached is tried again.
xcb_connection_t* startPrivateX(QProcess& xvfb, QByteArray& display) {
  // Gives up after five tries and returns null. A connection that is returned belongs to the
  // caller, who must disconnect it; the server stays in xvfb.
  for (int proba = 0; proba < 5; ++proba) {
    // With -displayfd 1 the server picks a free display itself and prints its number on standard
    // output, so a line "99" becomes ":99" below.
    xvfb.start(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("320x200x24")});
    // A program that cannot be started at all will not start on the next try either.
    if (!xvfb.waitForStarted()) {
      return nullptr;
    }
    QDeadlineTimer termin(10000);
    // Ends when a line has come, when ten seconds have passed, or when the server has died.
    while (!xvfb.canReadLine() && !termin.hasExpired() && xvfb.state() == QProcess::Running) {
      xvfb.waitForReadyRead(100);
    }
    // Without a line this is only ":", which gives no connection and leads to the next try.
    display = ":" + xvfb.readLine().trimmed();
    xcb_connection_t* polaczenie = xcb_connect(display.constData(), nullptr);
    // xcb_connect returns an object even when it fails, so the error has to be asked for, and the
    // object is released in both cases.
    if (xcb_connection_has_error(polaczenie) == 0) {
      return polaczenie;
    }
    xcb_disconnect(polaczenie);
    xvfb.kill();
    // The process must have ended before the same QProcess can be started again.
    xvfb.waitForFinished();
  }
  return nullptr;
}

void TestMetody::cienOknaFollowsTheCompositorSelection() {
  QProcess xvfb;
  // Guards run in reverse order, so the connection is closed before its server is stopped.
  auto zatrzymaj = qScopeGuard([&xvfb] {
    xvfb.terminate();
    xvfb.waitForFinished();
  });
  if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
    QSKIP("Xvfb is not installed");
  }
  QByteArray display;
  xcb_connection_t* polaczenie = startPrivateX(xvfb, display);
  QVERIFY2(polaczenie != nullptr, "Xvfb could not be reached");
  // Holds the variable by reference, because the test closes the connection itself and sets it to
  // null; xcb_disconnect does nothing with null.
  auto rozlacz = qScopeGuard([&polaczenie] { xcb_disconnect(polaczenie); });
  ZmiennaSrodowiska zmienna("DISPLAY");
  qputenv("DISPLAY", display);
  // A new server has no compositor, so nobody owns the selection yet.
  QVERIFY(!CienOkna());

  xcb_screen_t* ekran = xcb_setup_roots_iterator(xcb_get_setup(polaczenie)).data;
  const xcb_window_t okno = xcb_generate_id(polaczenie);
  // A selection needs a window as its owner. This one is not shown and takes input only, for which
  // the depth must be 0.
  xcb_create_window(polaczenie, XCB_COPY_FROM_PARENT, okno, ekran->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  const char nazwa[] = "_NET_WM_CM_S0";
  // The 0 asks for the atom to be created if it does not exist yet, and the length leaves out the
  // closing zero.
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(polaczenie, xcb_intern_atom(polaczenie, 0, sizeof nazwa - 1, nazwa), nullptr);
  QVERIFY(atom != nullptr);
  xcb_set_selection_owner(polaczenie, okno, atom->atom, XCB_CURRENT_TIME);
  // The reply was allocated by xcb with malloc and belongs to the caller.
  std::free(atom);
  // Requests wait in a buffer; without the flush the server might not know the owner when CienOkna
  // asks.
  xcb_flush(polaczenie);
  QVERIFY(CienOkna());
  // The compositor goes away: its selection with it.
  xcb_disconnect(polaczenie);
  // Keeps the guard from closing the same connection twice.
  polaczenie = nullptr;
  // The server notices the closed connection a little later, so the check is repeated until it
  // holds or time runs out.
  QTRY_VERIFY(!CienOkna());
}

// Provides a QCoreApplication, which the application paths need, without asking for a display.
QTEST_GUILESS_MAIN(TestMetody)
#include "tst_metody.moc"
