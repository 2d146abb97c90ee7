// The feed's first item and the watcher's decision on it.

#include "core/rejestr.h"
#include "feeds/feeditem.h"
#include "feeds/feedwatcher.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Tests the way from feed bytes to a notice in three layers: parseGuid on bare identifiers,
// firstFeedItem on whole feeds, and the watcher's RssDoneString, which decides whether an item is
// announced. Feeds are built in memory by item() and feed() and handed straight to the handler.
// The decision rests on the RssGuid value kept in the settings store under this key, so init()
// removes that settings file before each test. A test that needs a remembered identifier stores
// one first.
const QString kKlucz = QStringLiteral("EterofonFeedTest");

// The caller passes the whole opening guid tag, which lets a row choose its attributes or leave
// them out. Texts go in unescaped, exactly as given. The description always carries escaped
// markup, because an item without any is not found.
QByteArray item(const QByteArray& title, const QByteArray& guidTag, const QByteArray& guid,
                const QByteArray& link = "https://zefirada.example/odcinek-1") {
  return "<item>\n  <title>" + title + "</title>\n  <link>" + link +
         "</link>\n  <description>&lt;p&gt;Opis&lt;/p&gt;</description>\n  " + guidTag + guid +
         "</guid>\n</item>\n";
}

// The channel has a title of its own ahead of the items, so a search that took the first title in
// the text would wrongly answer Zefirada.
QByteArray feed(const QByteArray& items) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>\n"
         "<title>Zefirada</title>\n" +
         items + "</channel></rss>\n";
}

const QByteArray kPerma = "<guid isPermaLink=\"false\">";

}  // namespace

class TestFeedWatcher : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;

  // The watcher is a child of the test object, so no test deletes it. It asks about playback
  // through the pointer, so a test can change its flag between two feeds and the watcher sees the
  // new value.
  FeedWatcher* watcher(bool* playing) {
    FeedTexts texts{kKlucz, QStringLiteral("Eterofon-test"), QStringLiteral("http://127.0.0.1:1/podcast.xml"),
                    m_dir.filePath(QStringLiteral("nowy_rss.mp3"))};
    return new FeedWatcher(
        texts, [playing] { return *playing; }, this);
  }

private Q_SLOTS:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    // The sound is announced only for an existing regular file. Three bytes are enough, since the
    // tests look at the signal and its path and play nothing.
    QFile sound(m_dir.filePath(QStringLiteral("nowy_rss.mp3")));
    QVERIFY(sound.open(QIODevice::WriteOnly));
    sound.write("ID3");
  }

  void init() {
    // Set again for each test because failedWriteAnnouncesNothing points the variable at a place
    // that cannot be written.
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
    QFile::remove(m_dir.filePath(QStringLiteral("config/") + kKlucz + QStringLiteral(".conf")));
  }

  void firstItem_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("guid");

    const QString link = QStringLiteral("https://zefirada.example/odcinek-1");
    QTest::newRow("one attribute") << feed(item("Rozmowy", kPerma, "1234")) << true
                                   << QStringLiteral("Rozmowy") << link << 1234;
    QTest::newRow("first of two") << feed(item("Nowa", kPerma, "2") + item("Stara", kPerma, "1")) << true
                                  << QStringLiteral("Nowa") << link << 2;
    // The bare guid of the first item does not count, so the identifier 8 comes from the second
    // item while title and link stay with the first. The second item's different link would show
    // up if the whole item had been skipped.
    QTest::newRow("guid without attributes borrows a later one")
        << feed(item("Pierwsza", "<guid>", "7") + item("Druga", kPerma, "8", "https://inny.example/")) << true
        << QStringLiteral("Pierwsza") << link << 8;
    QTest::newRow("guid without attributes, nothing later")
        << feed(item("Sama", "<guid>", "7")) << false << QString() << QString() << 0;
    QTest::newRow("guid a URL") << feed(item("Adres", "<guid isPermaLink=\"true\">", "https://z.example/1"))
                                << false << QString() << QString() << 0;
    QTest::newRow("guid with blanks")
        << feed(item("Spacje", kPerma, " 12 ")) << false << QString() << QString() << 0;
    // Entities and CDATA marks are not resolved: the title is the raw text between its tags.
    QTest::newRow("entity and CDATA as written")
        << feed(item("Tom &amp; Jerry <![CDATA[<b>x</b>]]>", kPerma, "5")) << true
        << QStringLiteral("Tom &amp; Jerry <![CDATA[<b>x</b>]]>") << link << 5;
    QTest::newRow("UTF-8 title") << feed(item("Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87 g\xc4\x99\xc5\x9bl\xc4\x85",
                                              kPerma, "6"))
                                 << true << QStringLiteral("Zażółć gęślą") << link << 6;
    // Bytes that are not UTF-8 empty the title, but the item still counts and keeps its link and
    // identifier.
    QTest::newRow("invalid UTF-8 title is empty")
        << feed(item("Za\xbf\xf3\xb3\xe6", kPerma, "9")) << true << QString() << link << 9;
    // Every escaped opening bracket is replaced, which leaves no escaped markup for the search to
    // find, though title, link and guid are all in order.
    QTest::newRow("no escaped markup in any description")
        << feed(item("Bez", kPerma, "3").replace("&lt;", "(")) << false << QString() << QString() << 0;
    QTest::newRow("pattern is case-sensitive") << feed(item("Duze", kPerma, "3").replace("<item>", "<ITEM>"))
                                               << false << QString() << QString() << 0;
    QTest::newRow("guid attribute holding >")
        << feed(item("Znak", "<guid a=\">\">", "4")) << false << QString() << QString() << 0;
    QTest::newRow("empty guid attributes")
        << feed(item("Pusty", "<guid >", "11")) << true << QStringLiteral("Pusty") << link << 11;
    // The title is the outer item's, while the link and the guid are the first ones after it and
    // belong to the inner item.
    QTest::newRow("an item inside an item starts at the outer one")
        << feed("<item><title>Zewn</title>" + item("Wewn", kPerma, "12")) << true << QStringLiteral("Zewn")
        << link << 12;
    // Each piece is looked for after the one before it, not within one item. The title A comes
    // from the first item, L from the second and 13 from the third, whose own link tag is renamed
    // so that it cannot match.
    QTest::newRow("pieces run over item ends")
        << feed("<item><title>A</title></item><item><link>L</link></item>" +
                item("B", kPerma, "13").replace("<link>", "<x>"))
        << true << QStringLiteral("A") << QStringLiteral("L") << 13;
    QTest::newRow("empty") << QByteArray() << false << QString() << QString() << 0;
    QTest::newRow("error page") << QByteArray("<html><body>503</body></html>") << false << QString()
                                << QString() << 0;
  }
  void firstItem() {
    QFETCH(QByteArray, text);
    QFETCH(bool, found);
    // The view owns nothing and points into text, which therefore has to outlive both searches.
    // The length is passed because a view made from the pointer alone would end at the first zero
    // byte.
    const std::string_view bytes(text.constData(), size_t(text.size()));
    const auto got = firstFeedItem(bytes);
    QCOMPARE(got.has_value(), found);
    // The narrowed search answers exactly what the pattern over every byte does.
    const auto whole = patternFeedItem(bytes);
    QCOMPARE(whole.has_value(), found);
    // With no item found there is nothing to compare, and reading through the empty optionals
    // below would be undefined. The return ends this row only.
    if (!found)
      return;
    QTEST(got->title, "title");
    QTEST(got->link, "link");
    QTEST(int(got->guid), "guid");
    QCOMPARE(whole->title, got->title);
    QCOMPARE(whole->link, got->link);
    QCOMPARE(whole->guid, got->guid);
  }

  void guid_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("zero") << QByteArray("0") << true << 0;
    QTest::newRow("plain") << QByteArray("1234") << true << 1234;
    // Twelve digits with the value 1: the limit concerns the value, not the number of digits.
    QTest::newRow("leading zeros") << QByteArray("000000000001") << true << 1;
    QTest::newRow("max") << QByteArray("2147483647") << true << 2147483647;
    // Written as a subtraction because 2147483648 does not fit in an int and the minus sign is
    // applied only afterwards.
    QTest::newRow("min") << QByteArray("-2147483648") << true << int(-2147483647 - 1);
    // One step beyond either end of the 32-bit range gives no value at all, instead of one that
    // has wrapped round.
    QTest::newRow("above max") << QByteArray("2147483648") << false << 0;
    QTest::newRow("below min") << QByteArray("-2147483649") << false << 0;
    QTest::newRow("huge") << QByteArray("99999999999999999999999") << false << 0;
    QTest::newRow("plus") << QByteArray("+5") << false << 0;
    QTest::newRow("minus alone") << QByteArray("-") << false << 0;
    QTest::newRow("empty") << QByteArray("") << false << 0;
    QTest::newRow("hex") << QByteArray("$1F") << false << 0;
    QTest::newRow("trailing letter") << QByteArray("12a") << false << 0;
    QTest::newRow("blank") << QByteArray(" 1") << false << 0;
  }
  void guid() {
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    const auto got = parseGuid(std::string_view(text.constData(), size_t(text.size())));
    QCOMPARE(got.has_value(), ok);
    // The comparison above leaves the function when it fails, so got is sure to hold a value here.
    if (ok)
      QTEST(int(*got), "value");
  }

  // Announced once, stored before the notice shows; the same feed again
  // announces nothing; the sound only while nothing plays.
  void announcedOnce() {
    bool playing = false;
    FeedWatcher* w = watcher(&playing);
    QSignalSpy sounds(w, &FeedWatcher::playSound);
    // A value of -1 at the end would mean that no notice came or that nothing was stored by then.
    int storedWhenShown = -1;
    QStringList shown;
    // Both ends live on the same thread, so the handler runs inside RssDoneString and reads the
    // store at the very moment of the notice. Each notice adds two strings to shown, so a size of
    // 2 means one notice and 4 means two.
    connect(w, &FeedWatcher::PokazNowaAudycje, this, [&](const QString& link, const QString& title) {
      storedWhenShown = CzytajLiczbe(kKlucz, QStringLiteral("RssGuid"), -1);
      shown << link << title;
    });
    const QByteArray text = feed(item("Rozmowy", kPerma, "1234"));
    w->RssDoneString(text);
    QCOMPARE(shown,
             QStringList({QStringLiteral("https://zefirada.example/odcinek-1"), QStringLiteral("Rozmowy")}));
    QCOMPARE(storedWhenShown, 1234);
    QCOMPARE(sounds.count(), 1);
    QCOMPARE(sounds.at(0).at(0).toString(), m_dir.filePath(QStringLiteral("nowy_rss.mp3")));

    w->RssDoneString(text);
    QCOMPARE(shown.size(), 2);
    QCOMPARE(sounds.count(), 1);

    // Identifiers are compared for difference, not for growth: 1000 after 1234 is announced and
    // takes its place in the store. With playback on, the count of sounds stays at 1.
    playing = true;  // a smaller identifier is news too
    w->RssDoneString(feed(item("Starsza", kPerma, "1000")));
    QCOMPARE(shown.size(), 4);
    QCOMPARE(sounds.count(), 1);
    QCOMPARE(CzytajLiczbe(kKlucz, QStringLiteral("RssGuid"), -1), 1000);
  }

  void storedGuidEqualAtStart() {
    // Stored before the watcher is made, as if left by an earlier run of the program.
    ZapiszLiczbe(kKlucz, QStringLiteral("RssGuid"), 77);
    bool playing = false;
    FeedWatcher* w = watcher(&playing);
    QSignalSpy notices(w, &FeedWatcher::PokazNowaAudycje);
    w->RssDoneString(feed(item("Znana", kPerma, "77")));
    QCOMPARE(notices.count(), 0);
  }

  void noSoundWithoutRegularFile_data() {
    QTest::addColumn<QString>("plik");
    QTest::addColumn<int>("dzwiek");
    // Each row breaks one condition: the first has a good file but the switch at 0, the other two
    // have the switch at 1 but a path that is no regular file.
    QTest::newRow("sound switched off") << m_dir.filePath(QStringLiteral("nowy_rss.mp3")) << 0;
    QTest::newRow("missing file") << m_dir.filePath(QStringLiteral("brak.mp3")) << 1;
    QTest::newRow("a folder") << m_dir.path() << 1;
  }
  void noSoundWithoutRegularFile() {
    QFETCH(QString, plik);
    QFETCH(int, dzwiek);
    ZapiszTekst(kKlucz, QStringLiteral("DzwiekRssPlik"), plik);
    ZapiszLiczbe(kKlucz, QStringLiteral("DzwiekRss"), dzwiek);
    bool playing = false;
    FeedWatcher* w = watcher(&playing);
    QSignalSpy sounds(w, &FeedWatcher::playSound);
    QSignalSpy notices(w, &FeedWatcher::PokazNowaAudycje);
    w->RssDoneString(feed(item("Cicho", kPerma, "12")));
    QCOMPARE(sounds.count(), 0);
    // The missing sound must not hold back the notice itself.
    QCOMPARE(notices.count(), 1);
  }

  // A store that cannot be written ends the decision without a notice, and
  // nothing escapes the handler.
  void failedWriteAnnouncesNothing() {
    const QString zwykly = m_dir.filePath(QStringLiteral("zwykly-plik"));
    QFile file(zwykly);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The path leads through an ordinary file, so the folder for the settings cannot be made and
    // storing the identifier fails.
    qputenv("XDG_CONFIG_HOME", (zwykly + QStringLiteral("/config")).toUtf8());
    bool playing = false;
    FeedWatcher* w = watcher(&playing);
    QSignalSpy notices(w, &FeedWatcher::PokazNowaAudycje);
    QSignalSpy sounds(w, &FeedWatcher::playSound);
    // An exception that left this call would fail the test, so reaching the checks below already
    // shows that the failed write was handled inside.
    w->RssDoneString(feed(item("Bez zapisu", kPerma, "5")));
    QCOMPARE(notices.count(), 0);
    QCOMPARE(sounds.count(), 0);
  }
};

QTEST_GUILESS_MAIN(TestFeedWatcher)
#include "tst_feedwatcher.moc"
