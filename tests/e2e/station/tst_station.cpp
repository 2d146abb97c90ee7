// The running demo station: what it serves, with which content types, and
// the titles in its stream. scripts/test.sh starts the station and exports
// ETEROFON_STATION_PORT and ETEROFON_STATION_DIR.

#include <QDateTime>
#include <QDomDocument>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// The status stays 0 when no HTTP answer came at all, so a failed request shows up as a plain
// mismatch with 200.
struct Answer {
  int status = 0;
  QByteArray contentType;
  QByteArray body;
};

// Text and comments between the elements are skipped. A null parent gives an empty list, so
// callers can pass on the result of a lookup without testing it first.
QList<QDomElement> childElements(const QDomElement& parent) {
  QList<QDomElement> children;
  for (auto e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
    children.append(e);
  return children;
}

// The text of an element that holds nothing but text (or nothing at all).
bool plainText(const QDomElement& e, QString* text) {
  // A null element has no child nodes either, so it reads as empty text and passes. Callers that
  // need the element to be there must test for that themselves.
  const QDomNodeList nodes = e.childNodes();
  if (nodes.isEmpty()) {
    text->clear();
    return true;
  }
  // Markup inside the text, or text next to a CDATA section, is refused, and then *text keeps its
  // old value.
  if (nodes.size() != 1 || !(nodes.at(0).isText() || nodes.at(0).isCDATASection()))
    return false;
  *text = nodes.at(0).nodeValue();
  return true;
}

bool isTimeOfDay(const QString& text) {
  // Both digits of each part are required: 23:59:59 passes, 24:00:00 and 9:05:00 do not. The fixed
  // form lets the schedule test compare times as strings.
  static const QRegularExpression pattern(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]$"));
  return pattern.match(text).hasMatch();
}

// The times stay strings as read from the XML. The program is the id of an entry in the document's
// programme list, and -1 until readSlot() has filled it in.
struct Slot {
  QString start, finish, title;
  int program = -1;
};

// A slot element: its six fields, each plain text; times of day; a number.
bool readSlot(const QDomElement& e, Slot* slot, QString* why) {
  QString program;
  // The program number is first read as text like the other fields and converted at the end.
  // Fields are stored as they are read, so a slot for which readSlot() returned false may be half
  // filled.
  const std::pair<const char*, QString*> fields[] = {
      {"start", &slot->start}, {"finish", &slot->finish}, {"title", &slot->title}, {"program", &program}};
  for (const auto& [name, target] : fields) {
    const QDomElement child = e.firstChildElement(QString::fromLatin1(name));
    // The null test has to come first, because plainText() takes a missing element for an empty
    // one.
    if (child.isNull() || !plainText(child, target)) {
      *why = QStringLiteral("slot without a plain <%1>").arg(QString::fromLatin1(name));
      return false;
    }
  }
  // Only the form of these two counts here and their text is dropped. Without a null test, empty
  // text is as good as a long one.
  for (const char* name : {"description", "link"}) {
    QString ignored;
    if (!plainText(e.firstChildElement(QString::fromLatin1(name)), &ignored)) {
      *why = QStringLiteral("slot without a plain <%1>").arg(QString::fromLatin1(name));
      return false;
    }
  }
  bool ok = false;
  // An empty or non-numeric program leaves ok false and is refused below. Whether the number
  // belongs to a known programme is left to the caller.
  slot->program = program.toInt(&ok);
  if (!ok || !isTimeOfDay(slot->start) || !isTimeOfDay(slot->finish)) {
    *why = QStringLiteral("slot %1 %2-%3 program '%4'").arg(slot->title, slot->start, slot->finish, program);
    return false;
  }
  return true;
}

// A raw listener of the MP3 mount that asks for ICY metadata.
class IcyListener {
public:
  // Must succeed once before nextMetadata() is called: it learns the metadata interval and leaves
  // the socket exactly at the first byte after the headers, from which the intervals are counted.
  bool open(quint16 port, QString* why) {
    m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!m_socket.waitForConnected(5000)) {
      *why = m_socket.errorString();
      return false;
    }
    // The Icy-MetaData header asks the server to weave titles into the audio. An answer without
    // icy-metaint is treated as a failure below.
    m_socket.write(
        "GET /zefirada.mp3 HTTP/1.0\r\nHost: 127.0.0.1\r\nIcy-MetaData: 1\r\n"
        "User-Agent: tst_station\r\n\r\n");
    QByteArray head;
    while (!head.contains("\r\n\r\n")) {
      if (!waitForBytes())
        break;
      // One byte at a time, so that reading stops right behind the blank line. A larger read could
      // swallow the first audio bytes and shift the place of every later metadata block.
      head += m_socket.read(1);
    }
    const QList<QByteArray> lines = head.trimmed().split('\n');
    if (lines.isEmpty()) {
      *why = QStringLiteral("no answer");
      return false;
    }
    m_statusLine = lines.first().trimmed();
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const qsizetype colon = lines[i].indexOf(':');
      if (colon > 0)
        m_headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    bool ok = false;
    // A missing header gives an empty value, which fails the conversion just as a malformed one
    // does. Zero is refused too, as it would leave no audio between the blocks.
    m_metaint = m_headers.value("icy-metaint").toInt(&ok);
    if (!ok || m_metaint <= 0) {
      *why = QStringLiteral("no icy-metaint header");
      return false;
    }
    return true;
  }

  QByteArray statusLine() const { return m_statusLine; }
  // The name must be given in lower case, as open() stores it. An unknown header gives an empty
  // array.
  QByteArray header(const QByteArray& name) const { return m_headers.value(name); }
  QByteArray audio() const { return m_audio; }

  // The next non-empty metadata block, or an empty array after the deadline.
  QByteArray nextMetadata(QDeadlineTimer deadline) {
    // The stream repeats one cycle: m_metaint bytes of audio, one length byte, then the metadata.
    // Nothing marks where a block begins, so each part has to be read to its exact size to stay in
    // step.
    while (!deadline.hasExpired()) {
      QByteArray audio;
      if (!readExactly(m_metaint, &audio, deadline))
        return {};
      // The audio is kept for the search for MP3 frames. The size is tested before appending, so
      // the total can pass 64 KiB by less than one interval.
      if (m_audio.size() < 64 * 1024)
        m_audio += audio;
      QByteArray length, block;
      // The length byte counts units of 16 bytes: 3 means 48 bytes, and the largest value, 255,
      // means 4080. The cast to quint8 matters because a signed char above 127 would turn into a
      // negative size.
      if (!readExactly(1, &length, deadline) ||
          !readExactly(static_cast<quint8>(length[0]) * 16, &block, deadline))
        return {};
      // A length of zero means that there is no new title, so the loop goes on to the next cycle.
      if (!block.isEmpty())
        return block;
    }
    return {};
  }

private:
  // Buffered bytes are looked at first, because waitForReadyRead() waits for new data even while
  // older data is still unread.
  bool waitForBytes() { return m_socket.bytesAvailable() > 0 || m_socket.waitForReadyRead(5000); }

  // Appends to *out, which should therefore start empty. A count of 0 succeeds at once without
  // touching the socket. The deadline is tested between waits, so a call can outlast it by up to
  // the 5 seconds of one wait.
  bool readExactly(qint64 count, QByteArray* out, QDeadlineTimer deadline) {
    while (out->size() < count) {
      if (deadline.hasExpired() || !waitForBytes())
        return false;
      *out += m_socket.read(count - out->size());
    }
    return true;
  }

  QTcpSocket m_socket;
  QByteArray m_statusLine;
  QHash<QByteArray, QByteArray> m_headers;
  QByteArray m_audio;
  // Audio bytes between two metadata blocks; above zero once open() has succeeded.
  int m_metaint = 0;
};

// The title of a metadata block: between "StreamTitle='" and the next "';".
QString streamTitle(const QByteArray& block) {
  const QByteArray key = "StreamTitle='";
  const qsizetype from = block.indexOf(key);
  if (from < 0)
    return {};
  // In "StreamTitle='A;B';" the key takes 13 bytes, so the title begins at 13, the end mark is
  // found at 16 and three bytes are taken. A lone semicolon or apostrophe does not end the title.
  // Without an end mark the rest of the block is used.
  const qsizetype begin = from + key.size();
  const qsizetype end = block.indexOf("';", begin);
  return QString::fromUtf8(block.mid(begin, end < 0 ? -1 : end - begin));
}

}  // namespace

// Qt Test runs the private slots in the order of their declaration, with initTestCase() first; a
// skip there skips all the tests. The tests share one running station, and some of them change its
// feed or its title, so they may not rely on values left by a former run.
class StationTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase();
  void servesFiles_data();
  void servesFiles();
  void playlistLeadsToTheMount();
  void serviceDocument();
  void scheduleDocument();
  void scheduleStartsLiveProgrammesSoon();
  void feedItemMatchesAndNewEpisodeChangesGuid();
  void streamCarriesChangingTitles();
  void opusMount();

private:
  Answer get(const QString& path);
  QString run(const QString& program, const QStringList& arguments,
              const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
  QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
  QString script(const QString& name) const {
    // Gives the path of a script in the station folder of the source tree; initTestCase() checks
    // that the variable leads there.
    return qEnvironmentVariable("ETEROFON_SOURCE_DIR") + QStringLiteral("/station/") + name;
  }

  QNetworkAccessManager m_network;
  // Set by initTestCase(); base() gives a usable address only after that.
  quint16 m_port = 0;
};

void StationTest::initTestCase() {
  bool ok = false;
  m_port = static_cast<quint16>(qEnvironmentVariableIntValue("ETEROFON_STATION_PORT", &ok));
  if (!ok || qEnvironmentVariableIsEmpty("ETEROFON_STATION_DIR"))
    QSKIP(
        "the demo station is not running: ETEROFON_STATION_PORT and ETEROFON_STATION_DIR are "
        "not set (run ./scripts/test.sh, or station/station.sh start and export both)");
  // The variables can outlive the station they describe, so a real connection is tried before any
  // test runs.
  QTcpSocket probe;
  probe.connectToHost(QStringLiteral("127.0.0.1"), m_port);
  if (!probe.waitForConnected(2000))
    QSKIP(qPrintable(QStringLiteral("the demo station is not running on 127.0.0.1:%1 "
                                    "(start it with station/station.sh start)")
                         .arg(m_port)));
  // This is a failure and not a skip: the station answers, so the setup is meant to be complete,
  // and later tests run scripts from that folder.
  QVERIFY2(QFileInfo(script(QStringLiteral("station.sh"))).isExecutable(),
           "ETEROFON_SOURCE_DIR does not lead to station/station.sh");
}

// Turns the asynchronous request into a blocking call by running a local event loop until the
// reply has finished. It suits only answers that come to an end, not the endless audio mounts.
Answer StationTest::get(const QString& path) {
  QNetworkRequest request(QUrl(base() + path));
  // The feed is fetched twice from the same address and must show the change in between, so no
  // cached copy will do.
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  // After 10 seconds without progress the request is aborted. That too emits finished, so the loop
  // below cannot hang.
  request.setTransferTimeout(10000);
  QNetworkReply* reply = m_network.get(request);
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  Answer answer;
  answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
  answer.body = reply->readAll();
  // The reply is ours to delete, and everything needed has been copied out of it by now.
  reply->deleteLater();
  return answer;
}

// Returns what the program printed, or "<failed>" when it did not start, ran over 30 seconds,
// crashed or gave a nonzero exit code. The marker keeps failure apart from success without output,
// which the title test expects.
QString StationTest::run(const QString& program, const QStringList& arguments,
                         const QProcessEnvironment& env) {
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(program, arguments);
  if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    qWarning() << program << arguments << process.readAllStandardError();
    return QStringLiteral("<failed>");
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

void StationTest::servesFiles_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QByteArray>("contentType");
  QTest::addColumn<QByteArray>("contains");
  // The version under test comes from the build and is part of both the expected page text and the
  // service addresses.
  const QByteArray version = ETEROFON_VERSION;
  QTest::newRow("station page") << "/" << QByteArray("text/html") << QByteArray("Zefirada");
  QTest::newRow("index") << "/index.html" << QByteArray("text/html") << QByteArray("<html");
  QTest::newRow("chat") << "/czat.html" << QByteArray("text/html") << QByteArray("czat");
  QTest::newRow("program page") << "/eterofon.html" << QByteArray("text/html") << version;
  QTest::newRow("playlist") << "/zefirada.pls" << QByteArray("audio/x-scpls") << QByteArray("[playlist]");
  QTest::newRow("schedule") << "/ramowka.xml" << QByteArray("text/xml") << QByteArray("<schedule");
  QTest::newRow("feed") << "/podcast.xml" << QByteArray("text/xml") << QByteArray("<rss");
  QTest::newRow("service") << "/serwis/" + QString::fromLatin1(version) + "/xml" << QByteArray("text/xml")
                           << QByteArray("<app>");
  QTest::newRow("notification") << "/serwis/" + QString::fromLatin1(version) << QByteArray("text/plain")
                                << QByteArray("OK");
}

void StationTest::servesFiles() {
  QFETCH(QString, path);
  QFETCH(QByteArray, contentType);
  QFETCH(QByteArray, contains);
  const Answer answer = get(path);
  QCOMPARE(answer.status, 200);
  // The comparison is exact, so a type with a charset parameter added would fail. The encoding of
  // the HTML pages is looked for in the page itself instead.
  QCOMPARE(answer.contentType, contentType);
  QVERIFY2(answer.body.contains(contains), answer.body.left(200).constData());
  if (path.endsWith(QLatin1String("html")) || path == QLatin1String("/"))
    QVERIFY(answer.body.contains("<meta charset=\"utf-8\">"));
}

// Read as the program reads it: lower-cased, trimmed, everything after the
// first "file1=" up to the end of the text.
void StationTest::playlistLeadsToTheMount() {
  const Answer answer = get(QStringLiteral("/zefirada.pls"));
  const QString text = QString::fromUtf8(answer.body).toLower().trimmed();
  const qsizetype at = text.indexOf(QLatin1String("file1="));
  QVERIFY(at >= 0);
  QCOMPARE(text.mid(at + 6), base() + QStringLiteral("/zefirada.mp3"));
  // The address has to be the end of the text, so these entries can stand only before the file1
  // line.
  for (const char* line : {"numberofentries=1", "version=2", "length1=-1", "title1=zefirada"})
    QVERIFY2(text.contains(QLatin1String(line)), line);
}

void StationTest::serviceDocument() {
  const QString version = QStringLiteral(ETEROFON_VERSION);
  QDomDocument document;
  QVERIFY(document.setContent(get(QStringLiteral("/serwis/%1/xml").arg(version)).body));
  const QDomElement root = document.documentElement();
  // A missing element becomes a null element whose text is empty, so a gap in the document ends in
  // a failed comparison.
  const QDomElement app = root.firstChildElement(QStringLiteral("app"));
  QCOMPARE(app.firstChildElement(QStringLiteral("version")).text(), version);
  QCOMPARE(
      root.firstChildElement(QStringLiteral("stream")).firstChildElement(QStringLiteral("address")).text(),
      base() + QStringLiteral("/zefirada.mp3"));
  const QString download = app.firstChildElement(QStringLiteral("download")).text();
  // The address must lie on this station, because its start is cut off below to get a path for
  // get(). The slash keeps port 1800 from matching an address on port 18000.
  QVERIFY2(download.startsWith(base() + QLatin1Char('/')), qPrintable(download));
  const Answer installer = get(download.mid(base().size()));
  QCOMPARE(installer.status, 200);
}

// The whole week: every programme and slot readable as plain texts, the
// expected version, eight lists, and on every day a current slot at every
// moment (a slot from midnight on and one that lasts until 23:59:59).
void StationTest::scheduleDocument() {
  QDomDocument document;
  QVERIFY(document.setContent(get(QStringLiteral("/ramowka.xml")).body));
  const QDomElement root = document.documentElement();
  QSet<int> programmes, live;
  for (const QDomElement& p : childElements(root.firstChildElement(QStringLiteral("programs")))) {
    bool ok = false;
    const int id = p.attribute(QStringLiteral("id")).toInt(&ok);
    // The ids must be numbers and unique, as the slots refer to programmes by them.
    QVERIFY(ok && !programmes.contains(id));
    programmes.insert(id);
    for (const char* name : {"name", "description", "author", "link", "ned"}) {
      QString text;
      // plainText() accepts a missing element as empty, so the second test is what catches both
      // missing and empty fields.
      QVERIFY2(plainText(p.firstChildElement(QString::fromLatin1(name)), &text) && !text.isEmpty(), name);
    }
    // The mere presence of the element marks a live programme; its content is not looked at.
    if (!p.firstChildElement(QStringLiteral("live")).isNull())
      live.insert(id);
  }
  QVERIFY(programmes.size() >= 5);
  QVERIFY(!live.isEmpty());

  const QDomElement schedule = root.firstChildElement(QStringLiteral("schedule"));
  QCOMPARE(schedule.attribute(QStringLiteral("version")), QStringLiteral("1.0"));
  // Nothing but elements between the elements: counting child nodes or child
  // elements gives the same positions.
  QCOMPARE(schedule.childNodes().size(), 8);
  const QList<QDomElement> lists = childElements(schedule);
  // Lists 0 to 6 are the days, with Sunday as 0, and list 7 holds the slots that apply on every
  // day. It is read first, because each day below starts from a copy of it.
  QList<Slot> everyDay;
  for (const QDomElement& e : childElements(lists[7])) {
    Slot slot;
    QString why;
    QVERIFY2(readSlot(e, &slot, &why), qPrintable(why));
    everyDay.append(slot);
  }
  bool anyLive = false;
  for (int day = 0; day < 7; ++day) {
    // With Qt's keyword macros on, this name would be a macro and the line would not compile; the
    // classes use Q_SLOTS for the same reason.
    QList<Slot> slots = everyDay;
    for (const QDomElement& e : childElements(lists[day])) {
      Slot slot;
      QString why;
      QVERIFY2(readSlot(e, &slot, &why), qPrintable(why));
      slots.append(slot);
    }
    // The two ends of the day may come from different slots, and from the day's own list or the
    // common one.
    bool fromMidnight = false, untilMidnight = false;
    for (const Slot& slot : slots) {
      QVERIFY2(programmes.contains(slot.program), qPrintable(slot.title));
      fromMidnight |= slot.start == QLatin1String("00:00:00");
      untilMidnight |= slot.finish == QLatin1String("23:59:59");
      anyLive |= live.contains(slot.program);
    }
    QVERIFY2(fromMidnight && untilMidnight, qPrintable(QStringLiteral("day %1").arg(day)));
  }
  QVERIFY(anyLive);
}

// A schedule generated now holds live programmes a few minutes ahead, on the
// weekday on which they fall, taking turns between two programmes.
void StationTest::scheduleStartsLiveProgrammesSoon() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("ETEROFON_STATION_LIVE_MINUTES"), QStringLiteral("5 10"));
  // The script reads the clock somewhere between these two moments, and the minute may turn over
  // meanwhile. From 12:04:59 to 12:05:01 a slot 5 minutes ahead may start at 12:09 or at 12:10, so
  // both are accepted.
  const QDateTime before = QDateTime::currentDateTime();
  QVERIFY(run(script(QStringLiteral("webroot.sh")),
              {QStringLiteral("all"), dir.path(), QString::number(m_port)},
              env) != QLatin1String("<failed>"));
  const QDateTime after = QDateTime::currentDateTime();
  QFile file(dir.filePath(QStringLiteral("www/ramowka.xml")));
  QVERIFY(file.open(QIODevice::ReadOnly));
  QDomDocument document;
  QVERIFY(document.setContent(&file));
  const QList<QDomElement> lists =
      childElements(document.documentElement().firstChildElement(QStringLiteral("schedule")));
  QCOMPARE(lists.size(), 8);

  const auto hasSlot = [&](const QDateTime& when, int program) {
    // Qt counts Monday as 1 and Sunday as 7, so the remainder makes Sunday 0. The day is taken
    // from the shifted time: Saturday 23:57 plus 5 minutes is looked up in Sunday's list as
    // 00:02:00.
    const int day = when.date().dayOfWeek() % 7;
    const QString start = when.toString(QStringLiteral("HH:mm:00"));
    for (const QDomElement& e : childElements(lists[day])) {
      if (e.firstChildElement(QStringLiteral("start")).text() == start &&
          e.firstChildElement(QStringLiteral("program")).text().toInt() == program)
        return true;
    }
    return false;
  };
  // The first live slot belongs to programme 5 and the second to programme 6.
  for (const auto& [minutes, program] : {std::pair{5, 5}, std::pair{10, 6}}) {
    QVERIFY2(hasSlot(before.addSecs(minutes * 60), program) || hasSlot(after.addSecs(minutes * 60), program),
             qPrintable(QStringLiteral("no live slot %1 minutes ahead").arg(minutes)));
  }
}

void StationTest::feedItemMatchesAndNewEpisodeChangesGuid() {
  // Group 2 is the title, 4 the link and 9 the guid. The lazy groups make the first item of the
  // feed match, so the newest episode has to stand first, with its elements in this order.
  static const QRegularExpression item(
      QStringLiteral("<item>(.*?)<title>(.*?)</title>(.*?)<link>(.*?)</link>(.*?)<description>(.*?)&lt;(.*?)"
                     "<guid (.*?)>(.*?)</guid>(.*?)</item>"),
      QRegularExpression::DotMatchesEverythingOption);
  // Parses the feed as XML first, then matches the raw text, where the escaped &lt; is still
  // visible. Every failure gives -1, which the callers' comparisons refuse.
  const auto newestItem = [&](QString* title, QString* link) -> qint64 {
    const Answer answer = get(QStringLiteral("/podcast.xml"));
    QDomDocument document;
    if (!document.setContent(answer.body) ||
        document.documentElement().attribute(QStringLiteral("version")) != QLatin1String("2.0"))
      return -1;
    const QRegularExpressionMatch match = item.match(QString::fromUtf8(answer.body));
    if (!match.hasMatch())
      return -1;
    *title = match.captured(2);
    *link = match.captured(4);
    bool ok = false;
    const qint64 guid = match.captured(9).toInt(&ok);
    return ok ? guid : -1;
  };

  QString title, link;
  const qint64 guid = newestItem(&title, &link);
  QVERIFY(guid > 0);
  QVERIFY2(title.contains(QStringLiteral("Rozmowy przy Mikrofonie — odcinek")), qPrintable(title));
  QVERIFY(link.startsWith(base() + QLatin1Char('/')));

  const QString said = run(script(QStringLiteral("station.sh")), {QStringLiteral("new-episode")});
  // The failure marker of run() does not contain this word, so a failed script is caught here as
  // well.
  QVERIFY2(said.contains(QStringLiteral("guid")), qPrintable(said));
  QString newTitle, newLink;
  const qint64 newGuid = newestItem(&newTitle, &newLink);
  // The number has to grow; being merely different is not enough.
  QVERIFY(newGuid > guid);
  QVERIFY(newTitle != title);
}

void StationTest::streamCarriesChangingTitles() {
  IcyListener listener;
  QString why;
  QVERIFY2(listener.open(m_port, &why), qPrintable(why));
  QCOMPARE(listener.statusLine(), QByteArray("HTTP/1.0 200 OK"));
  QCOMPARE(listener.header("content-type"), QByteArray("audio/mpeg"));
  QCOMPARE(listener.header("icy-name"), QByteArray("Zefirada"));
  QCOMPARE(listener.header("icy-br"), QByteArray("128"));

  const QString first = streamTitle(listener.nextMetadata(QDeadlineTimer(10000)));
  QVERIFY2(!first.isEmpty(), "no StreamTitle in the first metadata block");

  // The time makes the title unique, so one left from an earlier run cannot satisfy the test. Its
  // Polish letters, dash and semicolon check the UTF-8 path and the search for the title's end.
  const QString wanted =
      QStringLiteral("Próba %1 — Łódź, Źródła; żółć").arg(QDateTime::currentMSecsSinceEpoch());
  QCOMPARE(run(script(QStringLiteral("station.sh")), {QStringLiteral("title"), wanted}), QString());
  QStringList seen{first};
  const QDeadlineTimer deadline(20000);
  // Other titles may arrive before the wanted one, so all are collected and shown on failure. The
  // deadline holds a fixed end time, and passing copies of it does not start it anew.
  while (!seen.contains(wanted) && !deadline.hasExpired()) {
    const QByteArray block = listener.nextMetadata(deadline);
    if (!block.isEmpty())
      seen.append(streamTitle(block));
  }
  QVERIFY2(seen.contains(wanted), qPrintable(seen.join(QStringLiteral(" | "))));

  // MPEG-1 Layer III frames at 128 kbit/s: the frame header FF FB 9x or FF FA 9x.
  const QByteArray audio = listener.audio();
  bool found = false;
  // The listener joins the stream at an arbitrary point, so every offset is tried. The low half of
  // the third byte is masked out: FF FB 92 matches, because 92 becomes 90.
  for (qsizetype i = 0; i + 2 < audio.size() && !found; ++i) {
    const auto b = [&](qsizetype k) { return static_cast<quint8>(audio[i + k]); };
    found = b(0) == 0xFF && (b(1) == 0xFB || b(1) == 0xFA) && (b(2) & 0xF0) == 0x90;
  }
  QVERIFY2(found, "no 128 kbit/s MP3 frame header in the stream");
}

void StationTest::opusMount() {
  // A raw socket is used because get() would wait for the end of the stream.
  QTcpSocket socket;
  socket.connectToHost(QStringLiteral("127.0.0.1"), m_port);
  QVERIFY(socket.waitForConnected(5000));
  socket.write("GET /zefirada.opus HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
  QByteArray data;
  const QDeadlineTimer deadline(10000);
  // "OggS" opens every Ogg page. The headers come before it, so once it is found they are complete
  // too. On a timeout the loop just ends and the checks below decide.
  while (!data.contains("OggS") && !deadline.hasExpired() && socket.waitForReadyRead(5000))
    data += socket.readAll();
  QVERIFY(data.startsWith("HTTP/1.0 200 OK"));
  QVERIFY(data.contains("Content-Type: audio/ogg"));
  QVERIFY(data.contains("OggS"));
}

QTEST_GUILESS_MAIN(StationTest)
#include "tst_station.moc"
