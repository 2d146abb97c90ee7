// The settings store as the program uses it: defaults, kinds, names without
// regard to case, hand edits, bad files and failed writes.

#include "core/rejestr.h"

#include <unistd.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

namespace {

// Drives the four settings functions against real files and checks both what they return and what
// they leave on disk. Before each test init() points XDG_CONFIG_HOME at a new temporary folder, so
// values do not carry over between tests; tests that need another place set the variable again
// themselves. A key of this name is kept in Eterofon.conf directly in that folder. The helpers
// zapiszPlik() and trescPliku() go around the store to that same file, to play the part of a hand
// edit or to see the raw bytes.
const QString kKlucz = QStringLiteral("Eterofon");

}  // namespace

class TestRejestr : public QObject {
  Q_OBJECT

private:
  QString plik() const { return m_dir->path() + QStringLiteral("/Eterofon.conf"); }

  // A QVERIFY that fails in here marks the test as failed but returns only from this helper, so
  // the caller runs on. The local QFile closes, and so flushes, at the end of the function, before
  // the store reads the file.
  void zapiszPlik(const QByteArray& tresc) {
    QFile file(plik());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(tresc);
  }

  // An absent file and an empty one look alike to the caller: both give an empty array.
  QByteArray trescPliku() const {
    QFile file(plik());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Assigning a new folder in init() destroys the previous one, and QTemporaryDir then removes it
  // with its files.
  std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
  void init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The variable belongs to the whole process, and the tests rely on the store following a
    // change of it between calls.
    qputenv("XDG_CONFIG_HOME", m_dir->path().toUtf8());
  }

  void freshUserGetsDefaultsAndFirstWriteCreatesFile() {
    QCOMPARE(CzytajLiczbe(kKlucz, "PoziomGlosnosci", 50), 50);
    QCOMPARE(CzytajTekst(kKlucz, "StatusyPlik", "domyslny"), QStringLiteral("domyslny"));
    // Reading alone must not create the file; only the write below does.
    QVERIFY(!QFile::exists(plik()));
    ZapiszLiczbe(kKlucz, "IloscUruchomien", 1);
    QVERIFY(QFile::exists(plik()));
    QCOMPARE(CzytajLiczbe(kKlucz, "IloscUruchomien", 0), 1);
  }

  void keyPathWithFoldersMapsToSubfolders() {
    // Backslashes in the key separate folders and the last part names the file. The folders do not
    // exist beforehand, so the write has to make them.
    ZapiszTekst(QStringLiteral("Software\\Zefirada\\Eterofon"), "Skora", "Ciemna");
    QVERIFY(QFile::exists(m_dir->path() + QStringLiteral("/Software/Zefirada/Eterofon.conf")));
    QCOMPARE(CzytajTekst(QStringLiteral("Software\\Zefirada\\Eterofon"), "Skora", ""),
             QStringLiteral("Ciemna"));
  }

  void integersRoundTrip_data() {
    QTest::addColumn<int>("liczba");
    // The reader is given 50 as its default, so a stored 0 that was taken for a missing value
    // would come back as 50.
    QTest::newRow("zero is not the default") << 0;
    QTest::newRow("negative") << -1;
    QTest::newRow("largest") << std::numeric_limits<int>::max();
    QTest::newRow("smallest") << std::numeric_limits<int>::min();
  }

  void integersRoundTrip() {
    QFETCH(int, liczba);
    ZapiszLiczbe(kKlucz, "PoziomGlosnosci", liczba);
    QCOMPARE(CzytajLiczbe(kKlucz, "PoziomGlosnosci", 50), liczba);
  }

  void textsRoundTrip_data() {
    QTest::addColumn<QString>("tekst");
    QTest::newRow("position") << QStringLiteral("1021|546");
    QTest::newRow("polish") << QStringLiteral("Zażółć gęślą jaźń");
    QTest::newRow("path with spaces") << QStringLiteral("/home/ala/Moje dokumenty/eterofon_statusy.txt");
    // These marks have a meaning in the ini format: without quotes a comma would make a list and a
    // semicolon would begin a comment.
    QTest::newRow("comma and quotes") << QStringLiteral("a, \"b\"; c=d");
    // QSettings marks its own typed values with a leading @, so a plain text that begins this way
    // has to be escaped to come back as text.
    QTest::newRow("looks like a variant") << QStringLiteral("@Variant(abc)");
    QTest::newRow("backslashes") << QStringLiteral("C:\\Program Files\\Eterofon");
    QTest::newRow("schedule marks") << QStringLiteral("1|12:00:00|Poranek;3|18:30:00|Wieczór");
  }

  void textsRoundTrip() {
    QFETCH(QString, tekst);
    ZapiszTekst(kKlucz, "RamowkaHarmonogram", tekst);
    QCOMPARE(CzytajTekst(kKlucz, "RamowkaHarmonogram", "x"), tekst);
  }

  void emptyTextGivesDefault() {
    // A stored empty text counts as missing, so a caller cannot use one to override a default that
    // is not empty.
    ZapiszTekst(kKlucz, "StatusyPlik", "");
    QCOMPARE(CzytajTekst(kKlucz, "StatusyPlik", "domyslny"), QStringLiteral("domyslny"));
  }

  void namesMatchWithoutRegardToCase() {
    ZapiszLiczbe(kKlucz, "CzasAktualizacjiRss", 600000);
    QCOMPARE(CzytajLiczbe(kKlucz, "CzasAktualizacjiRSS", 300000), 600000);
    // This write has to find the entry made under the other spelling and change its value from
    // 600000 to 900000, while the name on disk stays as first written.
    ZapiszLiczbe(kKlucz, "CZASAKTUALIZACJIRSS", 900000);
    QCOMPARE(CzytajLiczbe(kKlucz, "czasaktualizacjirss", 300000), 900000);
    // One value under the first spelling, never two.
    const QByteArray tresc = trescPliku();
    QCOMPARE(tresc.count("CzasAktualizacjiRss="), 1);
    QVERIFY(!tresc.toLower().contains("czasaktualizacjirss=600000"));
    // Counted without regard to case, the name would appear twice if the second spelling had been
    // added as a line of its own.
    QCOMPARE(tresc.toLower().count("czasaktualizacjirss"), 1);
  }

  void valueOfTheWrongKindIsMissing_data() {
    QTest::addColumn<QByteArray>("wiersz");
    QTest::newRow("word") << QByteArray("PoziomGlosnosci=glosno");
    QTest::newRow("fraction") << QByteArray("PoziomGlosnosci=2.5");
    QTest::newRow("hexadecimal") << QByteArray("PoziomGlosnosci=0x10");
    // This is 2 to the power of 32, which would turn into 0 if it were cut down to 32 bits. The
    // default 50 shows that it is rejected instead.
    QTest::newRow("beyond 32 bits") << QByteArray("PoziomGlosnosci=4294967296");
    QTest::newRow("empty") << QByteArray("PoziomGlosnosci=");
    // QSettings gives a list for an unquoted comma and a rectangle for @Rect, so in this row and
    // the next the value is not even a single text.
    QTest::newRow("list") << QByteArray("PoziomGlosnosci=1,2");
    QTest::newRow("variant") << QByteArray("PoziomGlosnosci=@Rect(0 0 1 1)");
  }

  void valueOfTheWrongKindIsMissing() {
    QFETCH(QByteArray, wiersz);
    zapiszPlik("[General]\n" + wiersz + "\n");
    QCOMPARE(CzytajLiczbe(kKlucz, "PoziomGlosnosci", 50), 50);
  }

  // What counts is whether the stored text reads as a number, not which function wrote it: "duzy"
  // gives the default 5000, while "7000" gives 7000.
  void textWrittenIsMissingAsInteger() {
    ZapiszTekst(kKlucz, "BuforOdczytu", "duzy");
    QCOMPARE(CzytajLiczbe(kKlucz, "BuforOdczytu", 5000), 5000);
    ZapiszTekst(kKlucz, "BuforOdczytu", "7000");
    QCOMPARE(CzytajLiczbe(kKlucz, "BuforOdczytu", 5000), 7000);
  }

  void handEditIsSeenAtTheNextRead() {
    ZapiszLiczbe(kKlucz, "NaWierzchu", 0);
    QCOMPARE(CzytajLiczbe(kKlucz, "NaWierzchu", 0), 0);
    // The edit replaces the whole file and spells the name in lower case, and still the next read
    // has to give 1 instead of the 0 just read. The escaped bytes are the UTF-8 form of the text
    // compared below.
    zapiszPlik("[General]\nnawierzchu=1\nSkora=\xc5\xbb\xc3\xb3\xc5\x82ta\n");
    QCOMPARE(CzytajLiczbe(kKlucz, "NaWierzchu", 0), 1);
    QCOMPARE(CzytajTekst(kKlucz, "Skora", ""), QStringLiteral("Żółta"));
    // Writing one name must carry the others over, so Skora is read once more after it.
    ZapiszLiczbe(kKlucz, "IloscUruchomien", 3);
    QCOMPARE(CzytajTekst(kKlucz, "Skora", ""), QStringLiteral("Żółta"));
  }

  // A turn of the volume wheel: values of the same length written quicker
  // than the file system's clock ticks (on tmpfs, or wherever time stamps
  // are coarse). Every read must give the value just written.
  void readAfterWriteGivesWhatWasWritten() {
    QTemporaryDir shm(QStringLiteral("/dev/shm/eterofon-rejestr-XXXXXX"));
    if (!shm.isValid()) {
      QSKIP("no /dev/shm here");
    }
    qputenv("XDG_CONFIG_HOME", shm.path().toUtf8());
    int stale = 0;
    for (int i = 0; i < 200; ++i) {
      // The first value runs from 10 to 54 and the second from 55 to 99, so both have two digits
      // and the file keeps its length. With i = 44 the pair is 54 and 99, and with i = 45 it
      // starts again at 10 and 55.
      const int first = 10 + i % 45;
      const int second = first + 45;
      ZapiszLiczbe(kKlucz, "PoziomGlosnosci", first);
      // The comparison adds 1 for a wrong read and 0 for a right one, so the loop counts all
      // misses instead of stopping at the first.
      stale += CzytajLiczbe(kKlucz, "PoziomGlosnosci", -1) != first;
      ZapiszLiczbe(kKlucz, "PoziomGlosnosci", second);
      stale += CzytajLiczbe(kKlucz, "PoziomGlosnosci", -1) != second;
    }
    QCOMPARE(stale, 0);
  }

  // The same after an unreadable file is set aside and written anew: the new
  // file has the old one's length here, and often its time stamp's tick.
  void readAfterWriteOverAnUnreadableFile() {
    QTemporaryDir shm(QStringLiteral("/dev/shm/eterofon-rejestr-XXXXXX"));
    if (!shm.isValid()) {
      QSKIP("no /dev/shm here");
    }
    qputenv("XDG_CONFIG_HOME", shm.path().toUtf8());
    const QString path = shm.path() + QStringLiteral("/Eterofon.conf");
    int stale = 0;
    for (int i = 0; i < 200; ++i) {
      QFile broken(path);
      QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
      // The missing bracket makes up for the extra digit: this text and "[General]" followed by
      // the value 7 are both 28 bytes long. Size alone therefore cannot tell the broken file from
      // the new one.
      broken.write("[General\nPoziomGlosnosci=77\n");
      broken.close();
      // The answer must be the default 50, not the 77 that stands in the broken file.
      stale += CzytajLiczbe(kKlucz, "PoziomGlosnosci", 50) != 50;
      ZapiszLiczbe(kKlucz, "PoziomGlosnosci", 7);
      stale += CzytajLiczbe(kKlucz, "PoziomGlosnosci", -1) != 7;
    }
    QCOMPARE(stale, 0);
  }

  // QSettings saves a lone "/" key in a form it cannot read back: the write
  // is refused and the file stays as it was, every value in it readable.
  void writeThatWouldNotReadBackIsRefused() {
    const QByteArray tresc("[General]\nSkora=Las\n[Inne]\n/=1\n");
    zapiszPlik(tresc);
    // This read shows that the file is accepted as it stands, so the refusal below concerns the
    // write alone.
    QCOMPARE(CzytajTekst(kKlucz, "Skora", QString()), QStringLiteral("Las"));
    QVERIFY_THROWS_EXCEPTION(SettingsWriteError, ZapiszLiczbe(kKlucz, "PoziomGlosnosci", 7));
    QCOMPARE(trescPliku(), tresc);
    QCOMPARE(CzytajTekst(kKlucz, "Skora", QString()), QStringLiteral("Las"));
  }

  void handEditsInEditorsForms_data() {
    QTest::addColumn<QByteArray>("tresc");
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[General]\nPoziomGlosnosci=7\n");
    QTest::newRow("windows line ends") << QByteArray("[General]\r\nPoziomGlosnosci=7\r\n");
    QTest::newRow("comments and spaces")
        << QByteArray("; moje\n; ustawienia\n[General]\n  PoziomGlosnosci = 7\n\n");
    // QSettings puts names that stand before any section into the General group. The last line may
    // also end without a line break, as long as it is complete.
    QTest::newRow("no section") << QByteArray("PoziomGlosnosci=7");
    // The second line of the value has no equals sign of its own and is accepted only because the
    // quotes are still open.
    QTest::newRow("quoted value over two lines")
        << QByteArray("[General]\nSkora=\"a\nb\"\nPoziomGlosnosci=7\n");
  }

  void handEditsInEditorsForms() {
    QFETCH(QByteArray, tresc);
    zapiszPlik(tresc);
    QCOMPARE(CzytajLiczbe(kKlucz, "PoziomGlosnosci", 50), 7);
    ZapiszLiczbe(kKlucz, "IloscUruchomien", 1);
    // A malformed file is moved aside when the store is next written, so the check comes after a
    // write. No .broken file then means that the text was accepted.
    QVERIFY(!QFile::exists(plik() + QStringLiteral(".broken")));
    QCOMPARE(CzytajLiczbe(kKlucz, "PoziomGlosnosci", 50), 7);
  }

  void malformedFileReadsAsDefaultsAndIsKeptAside_data() {
    QTest::addColumn<QByteArray>("tresc");
    // The length is given because the text holds zero bytes, at the first of which QByteArray
    // would otherwise stop. The literal is split after \x7f since the E that follows would be read
    // as another hexadecimal digit.
    QTest::newRow("binary") << QByteArray(
        "\x7f"
        "ELF\x02\x01\x00\x00garbage\x00\xff\xfe",
        18);
    QTest::newRow("unclosed section") << QByteArray("[General\nPoziomGlosnosci=10\n");
    QTest::newRow("line without value") << QByteArray("[General]\nPoziomGlosnosci\n");
    QTest::newRow("cut in the middle of a line") << QByteArray("[General]\nPoziomGlosnosci=10\nSko");
    // Only a semicolon begins a comment. This line counts as one without a value and spoils the
    // file, while the semicolon lines in handEditsInEditorsForms pass.
    QTest::newRow("hash comment") << QByteArray("# ustawienia\n[General]\nPoziomGlosnosci=10\n");
    QTest::newRow("invalid utf-8") << QByteArray("[General]\nSkora=\xc5\n");
    // Lines as QSettings splits them: at a carriage return, and before a ';'.
    QTest::newRow("unclosed section with an equals sign") << QByteArray("[General=1\nPoziomGlosnosci=10\n");
    QTest::newRow("line without value after a carriage return")
        << QByteArray("[General]\nPoziomGlosnosci=10\rSkora\n");
    QTest::newRow("line without value before a comment")
        << QByteArray("[General]\nSkora;=x\nPoziomGlosnosci=10\n");
    QTest::newRow("equals sign only in quotes") << QByteArray("[General]\n\"Skora=x\"\nPoziomGlosnosci=10\n");
  }

  void malformedFileReadsAsDefaultsAndIsKeptAside() {
    QFETCH(QByteArray, tresc);
    zapiszPlik(tresc);
    // Several rows hold a well-formed PoziomGlosnosci=10, yet the default is expected: one bad
    // line makes the whole file unreadable, not just itself.
    QCOMPARE(CzytajLiczbe(kKlucz, "PoziomGlosnosci", 50), 50);
    QCOMPARE(CzytajTekst(kKlucz, "Skora", "wbudowana"), QStringLiteral("wbudowana"));
    ZapiszLiczbe(kKlucz, "PoziomGlosnosci", 20);
    QCOMPARE(CzytajLiczbe(kKlucz, "PoziomGlosnosci", 50), 20);
    QFile aside(plik() + QStringLiteral(".broken"));
    QVERIFY(aside.open(QIODevice::ReadOnly));
    // The copy set aside must match the original byte for byte, so that nothing the user wrote is
    // lost.
    QCOMPARE(aside.readAll(), tresc);
  }

  void secondBrokenFileDoesNotOverwriteTheFirst() {
    // A line without an equals sign is enough to make the file malformed. The first write moves it
    // to .broken; the second finds that name taken and uses .broken.1.
    zapiszPlik("pierwszy\n");
    ZapiszTekst(kKlucz, "Skora", "a");
    zapiszPlik("drugi\n");
    ZapiszTekst(kKlucz, "Skora", "b");
    QVERIFY(QFile::exists(plik() + QStringLiteral(".broken")));
    QVERIFY(QFile::exists(plik() + QStringLiteral(".broken.1")));
    QCOMPARE(CzytajTekst(kKlucz, "Skora", ""), QStringLiteral("b"));
  }

  // The connection thread reads the volume while the main thread writes it.
  void readsOnAnotherThreadSeeWholeValues() {
    // A value must be there before the reader starts, or an early read would give the default -1
    // and be counted as wrong.
    ZapiszLiczbe(kKlucz, "PoziomGlosnosci", 0);
    std::atomic<bool> koniec = false;
    std::atomic<int> zle = 0;
    std::thread czytelnik([&] {
      while (!koniec) {
        const int glosnosc = CzytajLiczbe(kKlucz, "PoziomGlosnosci", -1);
        // The writer stores only 0 to 100, so anything outside means a damaged value, and -1 means
        // that the reader met a moment with no readable value.
        if (glosnosc < 0 || glosnosc > 100) {
          ++zle;
        }
      }
    });
    for (int glosnosc = 0; glosnosc <= 100; ++glosnosc) {
      ZapiszLiczbe(kKlucz, "PoziomGlosnosci", glosnosc);
    }
    koniec = true;
    // The thread uses koniec and zle by reference, so it has to end before they go out of scope
    // and before the count is judged.
    czytelnik.join();
    QCOMPARE(zle.load(), 0);
    QCOMPARE(CzytajLiczbe(kKlucz, "PoziomGlosnosci", -1), 100);
  }

  void failedWriteThrowsForIntegersAndIsSilentForTexts() {
    const QString zwykly = m_dir->path() + QStringLiteral("/zwykly-plik");
    QFile file(zwykly);
    // Opening creates an ordinary file. A path that leads through it can never become a folder, so
    // the writes below fail even for root.
    QVERIFY(file.open(QIODevice::WriteOnly));
    qputenv("XDG_CONFIG_HOME", (zwykly + QStringLiteral("/config")).toUtf8());
    QVERIFY_THROWS_EXCEPTION(SettingsWriteError, ZapiszLiczbe(kKlucz, "PoziomGlosnosci", 40));
    ZapiszTekst(kKlucz, "Skora", "Ciemna");
    // The text write reports nothing, so the only sign of its failure is that the default comes
    // back.
    QCOMPARE(CzytajTekst(kKlucz, "Skora", "brak"), QStringLiteral("brak"));
    QCOMPARE(CzytajLiczbe(kKlucz, "PoziomGlosnosci", 50), 50);
  }

  // Root writes into any folder, so the probe runs as an unprivileged user.
  void readOnlyFolderRefusesWrites() {
    ZapiszLiczbe(kKlucz, "PoziomGlosnosci", 30);
    QStringList polecenie{QStringLiteral(ETEROFON_SETTINGS_PROBE)};
    if (geteuid() == 0) {
      const QString sonda = m_dir->path() + QStringLiteral("/sonda");
      QVERIFY(QFile::copy(QStringLiteral(ETEROFON_SETTINGS_PROBE), sonda));
      // Others may read and enter the folder but not write in it, while the settings file itself
      // is made writable for them. The failure can then come only from the folder.
      QVERIFY(QFile::setPermissions(m_dir->path(),
                                    QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
      QVERIFY(QFile::setPermissions(
          plik(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther));
      QVERIFY(QFile::setPermissions(sonda,
                                    QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
      // setpriv gives up root's user, group and extra groups before it starts the copied probe,
      // which lies in a folder that the new user may enter.
      polecenie = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                              QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"), sonda};
    } else {
      QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
    }
    QProcess proces;
    // The arguments are passed by reference, so takeFirst() has already removed the program's name
    // from the list when start() reads it.
    proces.start(polecenie.takeFirst(), polecenie);
    QVERIFY(proces.waitForFinished());
    // The owner's write permission comes back before the last checks, since a failed one leaves
    // the test at once and QTemporaryDir could then not empty the folder.
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(proces.exitCode(), 0);
    // The integer write failed loudly, the text write quietly; the file is
    // writable itself, but a safe write needs the folder.
    QCOMPARE(proces.readAllStandardOutput().trimmed(), QByteArray("throw brak 30"));
  }
};

QTEST_GUILESS_MAIN(TestRejestr)
#include "tst_rejestr.moc"
