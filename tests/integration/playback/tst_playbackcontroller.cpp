// The player without a window: the real engine (null sink), real HTTP servers
// on loopback for the playlist and the service document, a scripted ICY
// server of ours for titles, stalls and drops, and the demo station when it
// runs. What the listener would see is read from the controller's signals.

#include "audiotesthelpers.h"
#include "core/rejestr.h"
#include "icyserver.h"
#include "platform/pobieracz/downloader.h"
#include "playback/playbackcontroller.h"
#include "tinyhttpserver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kNazwa = QStringLiteral("Eterofon");
// The idle text of the scrolling display, expected again after a stop and after a failed start.
const QString kNapis = QStringLiteral("Eterofon 1.0.0.0 — pierwszy odtwarzacz radia Zefirada");
// Shown when the fallback fails as well. Like the texts from failure(), it carries the prefix that
// Shown puts before error balloons, so it can be compared with recorded events as a whole.
const QString kAwaria = QStringLiteral(
    "balloon:error:Wygląda na to, że Zefirada ma chwilowe problemy i nie można otworzyć strumienia "
    "w trybie awaryjnym.\rSpróbuj ponownie za kilka minut");

// The expected balloon for an engine error code: failure(20) is the text with "kod błędu: 20".
QString failure(int code) {
  return QStringLiteral(
             "balloon:error:Nie można otworzyć strumienia (kod błędu: %1)\rSpróbuj ponownie za kilka minut")
      .arg(code);
}

// The address is put together while the probe still holds the port; the probe closes on return, so
// a connection to the address is refused.
QByteArray closedPortUrl(const QByteArray& path) {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return "http://127.0.0.1:" + QByteArray::number(probe.serverPort()) + path;
}

// The stream address is taken from the File1 line; a list with File2 alone counts as having none,
// as the fallback test shows.
QByteArray playlist(const QByteArray& streamUrl) {
  return "[playlist]\r\nNumberOfEntries=1\r\nFile1=" + streamUrl +
         "\r\nTitle1=Zefirada\r\nLength1=-1\r\nVersion=2\r\n";
}

// The fallback reads the address from the address element inside stream. A document without it
// makes the fallback fail.
QByteArray serviceDocument(const QByteArray& streamUrl) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<serwis><app><version>1.0.0.0</version><download>"
         "http://127.0.0.1/x.exe</download></app><stream><address>" +
         streamUrl + "</address></stream></serwis>\n";
}

}  // namespace

// Everything the controller shows, in order, as "kind:text".
class Shown : public QObject {
  Q_OBJECT
public:
  // The four signals feed one list, so the tests can check the order between balloons, hints,
  // scrolling text and state changes and not just their presence.
  explicit Shown(PlaybackController& c) {
    connect(&c, &PlaybackController::balloon, this,
            [this](const QString& t, bool error) { add((error ? "balloon:error:" : "balloon:info:") + t); });
    connect(&c, &PlaybackController::trayHint, this, [this](const QString& t) { add("hint:" + t); });
    connect(&c, &PlaybackController::scrollingText, this, [this](const QString& t) { add("scroll:" + t); });
    connect(&c, &PlaybackController::playingStateChanged, this,
            [this](bool on) { add(on ? "state:1" : "state:0"); });
  }
  QStringList all;
  // Set to all.size() just before an action, so that since() and seenSinceMark() see what that
  // action caused.
  qsizetype mark = 0;  // events before this index are "old"

  void add(const QString& e) { all.append(e); }
  QStringList since() const { return all.mid(mark); }
  // Compares whole entries and gives -1 when there is none. "balloon:info:" therefore matches an
  // empty balloon, not every informational one; findPrefix is for texts with a changing part.
  qsizetype find(const QString& e, qsizetype from = 0) const { return all.indexOf(e, from); }
  qsizetype findPrefix(const QString& prefix, qsizetype from = 0) const {
    for (qsizetype i = from; i < all.size(); ++i)
      if (all[i].startsWith(prefix))
        return i;
    return -1;
  }
  bool seenSinceMark(const QString& e) const { return find(e, mark) >= 0; }
};

// Each test sets routes and a server mode, builds the controller through makeStandard or
// makeController, toggles playback and reads the result from Shown, the engine and the request
// counts of the servers. init() gives every test and data row its own folder, engine and servers.
// The servers are driven from this thread, so they answer while a test waits in the event loop.
// Calls whose effects are checked with no wait after them are expected to act before they return.
class TestPlaybackController : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> m_dir;
  // Shared with the controller, so a test can ask the engine about a stream handle directly, even
  // after the controller has let it go.
  std::shared_ptr<audio::Engine> m_engine;
  std::unique_ptr<TinyHttpServer> m_web;
  std::unique_ptr<IcyServer> m_icy;
  std::unique_ptr<PlaybackController> m_c;
  std::unique_ptr<Shown> m_shown;

  QString dataFile(const QString& name) const {
    return qEnvironmentVariable("ETEROFON_SOURCE_DIR") + "/tests/data/playback/" + name;
  }

  // The routes may be set before or after this call, but before playback starts. Any timing or
  // connectivity check of a test's own has to be set after it, since it puts its own in place.
  void makeController(const QByteArray& playlistUrl, const QByteArray& serviceBase) {
    PlaybackTexts t;
    t.nazwaProgramu = kNazwa;
    t.kluczUstawien = QStringLiteral("Eterofon");
    t.adresListyOdtwarzania = QString::fromLatin1(playlistUrl);
    t.adresSerwisu = QString::fromLatin1(serviceBase);
    t.nazwaAgenta = QStringLiteral("Eterofon");
    t.agentSieciowy = QStringLiteral("Eterofon 1.0.0.0 (+http://127.0.0.1/)");
    t.napisDomyslny = kNapis;
    t.wersja = QStringLiteral("1.0.0.0");
    m_c = std::make_unique<PlaybackController>(m_engine, t);
    // Short times, so that stalls and reconnections happen within a test. Steps that wait on the
    // network are bounded by 3 s here, which the limits in the tests build on.
    PlaybackTiming timing;
    timing.noDataMs = 3000;
    timing.watchdogMs = 100;
    timing.stallMs = 1000;
    // The number of pauses is the number of tries: three here, hence the (1/3) to (3/3) in the
    // expected texts.
    timing.reconnectPausesMs = {200, 400, 800};
    timing.phaseMs = 3000;
    m_c->setTiming(timing);
    // Replaces the check of the machine's own connection, so the tests do not depend on it;
    // noInternet puts in one that says no.
    m_c->setConnectivityCheck([] { return true; });
    // Connected after the controller is set up, so the list starts empty and the first entry comes
    // from the test's first action.
    m_shown = std::make_unique<Shown>(*m_c);
  }

  // The usual set-up: the playlist on our web server points at the ICY server.
  void makeStandard() {
    m_web->route("/lista.pls", TinyHttpServer::page(200, playlist(m_icy->url())));
    // The path is the service base, then the version from the texts, then /xml. A change of wersja
    // in makeController needs the same change here.
    m_web->route("/serwis/1.0.0.0/xml", TinyHttpServer::page(200, serviceDocument(m_icy->url())));
    makeController(m_web->url("/lista.pls"), m_web->url("/serwis/"));
  }

  bool startAndWaitPlaying() {
    // The mark comes before the toggle because some events are emitted while the call runs.
    m_shown->mark = m_shown->all.size();
    // This is a toggle: call the helper when nothing plays, or it would stop the stream and then
    // wait 15 s for nothing.
    m_c->PrzelaczOdtwarzanie();
    if (QTest::qWaitFor([this] { return m_c->Odtwarzanie(); }, 15000))
      return true;
    qWarning("not playing; shown: %s", qPrintable(m_shown->all.join(" | ")));
    return false;
  }

  static QByteArray read(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

private Q_SLOTS:
  // Set before any engine exists, so no sound device is needed.
  void initTestCase() { qputenv("ETEROFON_AUDIO_SINK", "null"); }

  void init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QDir(m_dir->path()).mkpath("config");
    // The settings folder has to be moved before the write below, or the test would change the
    // settings of the user who runs it.
    qputenv("XDG_CONFIG_HOME", m_dir->filePath("config").toUtf8());
    qputenv("XDG_CACHE_HOME", m_dir->filePath("cache").toUtf8());
    // A small buffer keeps starts quick. Tests that need the buffering phase to last write 20000
    // instead.
    ZapiszLiczbe("Eterofon", "BuforOdczytu", 1000);
    m_engine = std::make_shared<audio::Engine>();
    m_web = std::make_unique<TinyHttpServer>();
    m_icy = std::make_unique<IcyServer>(dataFile("tone.mp3"));
  }

  void cleanup() {
    // Prints the events before the recorder goes; m_shown is null when a test built no controller
    // or has already dropped it.
    if (m_shown && (QTest::currentTestFailed() || qEnvironmentVariableIsSet("ETEROFON_TEST_VERBOSE")))
      qInfo("shown: %s", qPrintable(m_shown->all.join(" | ")));
    m_shown.reset();
    // The controller goes before the engine and the servers, so a running attempt is ended while
    // what it uses still exists.
    m_c.reset();
    m_engine.reset();
    m_icy.reset();
    m_web.reset();
    m_dir.reset();
  }

  // First start: progress texts, buffering, name, bitrate and title, in that
  // order, then playing; stop; a second start needs no playlist.
  void firstStartStopAndRestart() {
    makeStandard();
    const QString log = m_dir->filePath("statusy.txt");
    m_c->statusLog().setEnabled(true);
    m_c->statusLog().setFileName(log);
    QVERIFY(startAndWaitPlaying());
    const Shown& s = *m_shown;
    const qsizetype lookup = s.find("hint:Eterofon [pobieram informacje o strumieniu...]");
    const qsizetype buffering = s.findPrefix("hint:Eterofon [buforowanie: ");
    const qsizetype name = s.find("balloon:info:Zefirada Test");
    const qsizetype bitrate = s.find("balloon:info:bitrate: 128");
    const qsizetype title = s.find("balloon:info:Test - Tytuł");
    const qsizetype playing = s.find("state:1");
    // One chain checks both presence and order: a missing event has index -1 and breaks it.
    QVERIFY2(lookup >= 0 && lookup < buffering && buffering < name && name < bitrate && bitrate < title &&
                 title < playing,
             qPrintable(s.all.join(" | ")));
    QVERIFY(s.find("scroll:[pobieram informacje o strumieniu...]") >= 0);
    QVERIFY(s.find("hint:Eterofon (odtwarzanie: Test - Tytuł)") > bitrate);
    QVERIFY(s.find("scroll::: Test - Tytuł ::") > bitrate);
    QCOMPARE(m_c->BiezacyStatus(), QStringLiteral("Test - Tytuł"));
    // The last buffering report is above three quarters.
    qsizetype last = -1;
    // Steps from one buffering hint to the next and stops at the name balloon, or at -1 when no
    // hint is left; last keeps the final one.
    for (qsizetype i = buffering; i >= 0 && i < name; i = s.findPrefix("hint:Eterofon [buforowanie: ", i + 1))
      last = i;
    // The prefix up to the number is 28 characters long. Cutting it and the two closing characters
    // leaves the number; anything unreadable becomes 0 and fails.
    QVERIFY2(s.all[last].mid(28).chopped(2).toInt() > 75, qPrintable(s.all[last]));

    const audio::StreamHandle first = m_c->KanalStrumienia();
    QVERIFY(m_engine->isPlaying(first));
    // No volume was stored in this fresh settings folder, so the stream starts at the default of
    // one half.
    QVERIFY(qAbs(*m_engine->volume(first) - 0.5f) < 0.001f);
    QCOMPARE(m_web->count("/lista.pls"), 1);
    // This path, without /xml, is requested on each connection; the one with /xml belongs to the
    // fallback. The two are counted apart.
    QCOMPARE(m_web->count("/serwis/1.0.0.0"), 1);

    // Listening time counts only while playing.
    m_c->SluchanieTimerTimer();
    // The timer's slot is called directly, one call for one second, so the test need not wait for
    // real time to pass.
    m_c->SluchanieTimerTimer();
    QCOMPARE(m_c->SekundySluchania(), 2);

    m_shown->mark = m_shown->all.size();
    m_c->PrzelaczOdtwarzanie();
    // Read right after the toggle with no event loop in between, so the stop must show these four
    // events, in this order and no others, before it returns.
    QCOMPARE(m_shown->since(), (QStringList{"state:0", "balloon:info:Zatrzymano odtwarzanie",
                                            "hint:Eterofon (zatrzymany)", "scroll:" + kNapis}));
    QVERIFY(!m_engine->isPlaying(first));
    m_c->SluchanieTimerTimer();
    QCOMPARE(m_c->SekundySluchania(), 2);

    QVERIFY(startAndWaitPlaying());
    // The address found by the first start is kept, so the second goes straight to the stream and
    // the playlist count stays at 1.
    QVERIFY(!m_shown->seenSinceMark("hint:Eterofon [pobieram informacje o strumieniu...]"));
    QCOMPARE(m_web->count("/lista.pls"), 1);
    QCOMPARE(m_web->count("/serwis/1.0.0.0"), 2);  // the service hears of every connection
    QVERIFY(m_c->KanalStrumienia() != first);

    const QList<QByteArray> lines = read(log).split('\n');
    // Splitting at the line feed leaves the carriage return, which shows that lines end in CRLF.
    // The title lines below are checked by their ends because something precedes the colon.
    QCOMPARE(lines.value(0), QByteArray("=== START ===\r"));
    QVERIFY(lines.value(1).endsWith(": Zefirada Test\r"));
    QVERIFY(lines.value(2).endsWith(": bitrate: 128\r"));
    QVERIFY(lines.value(3).endsWith(": Test - Tytuł\r"));
    // Two starts, one header: it marks the opening of the log, not each connection.
    QCOMPARE(read(log).count("=== START ==="), 1);
  }

  // Informational balloons follow PokazujDymki; the tray hint does not.
  void balloonsSwitchedOff() {
    makeStandard();
    // Written after the controller was built, so the setting has to be read later than
    // construction.
    ZapiszLiczbe("Eterofon", "PokazujDymki", 0);
    QVERIFY(startAndWaitPlaying());
    m_c->PrzelaczOdtwarzanie();
    QCOMPARE(m_shown->findPrefix("balloon:"), -1);
    QVERIFY(m_shown->find("hint:Eterofon (odtwarzanie: Test - Tytuł)") >= 0);
    QVERIFY(m_shown->find("hint:Eterofon (zatrzymany)") >= 0);
  }

  // New titles arrive once each, whole, with the bytes as sent in the log.
  void titles() {
    makeStandard();
    const QString log = m_dir->filePath("statusy.txt");
    m_c->statusLog().setEnabled(true);
    m_c->statusLog().setFileName(log);
    QVERIFY(startAndWaitPlaying());
    // Semicolons separate fields in ICY metadata, so one inside the title must not cut it short;
    // the letters outside ASCII must survive as well.
    m_icy->setTitle("Ala; ma kota – Źródło");
    QTRY_VERIFY_WITH_TIMEOUT(m_shown->seenSinceMark("balloon:info:Ala; ma kota – Źródło"), 5000);
    QVERIFY(m_shown->seenSinceMark("hint:Eterofon (odtwarzanie: Ala; ma kota – Źródło)"));
    QVERIFY(m_shown->seenSinceMark("scroll::: Ala; ma kota – Źródło ::"));
    QCOMPARE(m_c->BiezacyStatus(), QStringLiteral("Ala; ma kota – Źródło"));

    m_icy->setTitle("Za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9");  // Windows-1250, not UTF-8
    // Bytes that are not valid UTF-8 give an empty title on every display: an empty balloon, a
    // hint with nothing after the colon and a scrolling text without its "::" frame. The log below
    // still gets the bytes as they were sent.
    QTRY_VERIFY_WITH_TIMEOUT(m_shown->seenSinceMark("balloon:info:"), 5000);
    QVERIFY(m_shown->seenSinceMark("hint:Eterofon (odtwarzanie: )"));
    QVERIFY(m_shown->seenSinceMark("scroll:"));
    QCOMPARE(m_c->BiezacyStatus(), QString());
    QTest::qWait(1500);  // several more blocks with the same title
    // Counted over the whole list, since a repeated title in later blocks must not bring a second
    // balloon.
    QCOMPARE(m_shown->all.count("balloon:info:Ala; ma kota – Źródło"), 1);
    QCOMPARE(m_shown->all.count("balloon:info:"), 1);
    const QByteArray written = read(log);
    QVERIFY(written.contains(": Ala; ma kota – Źródło\r\n"));
    QVERIFY(written.contains(": Za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9\r\n"));
  }

  // A server answering with a plain HTTP status line plays as well.
  // A server with a 16-byte metadata interval and a new title in every block
  // (a thousand a second): the titles reach the display a few times a second,
  // the newest each time, and the display keeps up.
  void titleFlood() {
    TestServerProcess server;
    QVERIFY(server.start());
    m_web->route("/lista.pls", TinyHttpServer::page(200, playlist(server.url("titles").toLatin1())));
    makeController(m_web->url("/lista.pls"), m_web->url("/serwis/"));
    QVERIFY(startAndWaitPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(m_shown->findPrefix("hint:Eterofon (odtwarzanie: Tytuł ") >= 0, 5000);
    // The count starts here, so titles shown while the stream was starting do not add to it.
    const qsizetype from = m_shown->all.size();
    QTest::qWait(2000);
    QStringList titles;
    for (const QString& e : m_shown->all.mid(from))
      if (e.startsWith("hint:Eterofon (odtwarzanie: Tytuł "))
        titles.append(e);
    // Two to twelve titles in 2 s: at least one a second, so the display is alive, and at most
    // six, so it is not flooded.
    QVERIFY2(titles.size() >= 2 && titles.size() <= 12, qPrintable(QString::number(titles.size())));
    // Each shown title is far ahead of the one before: the blocks between
    // were read together, not queued one by one.
    const auto number = [](const QString& hint) { return hint.section(' ', -1).chopped(1).toInt(); };
    // The number is the last word without its bracket: "Tytuł 1234)" gives 1234. Twelve titles
    // queued one by one would advance by 11; reading the waiting blocks together and showing the
    // newest advances by far more than 100.
    QVERIFY2(number(titles.last()) - number(titles.first()) > 100, qPrintable(titles.join(" | ")));
  }

  void httpStatusLine() {
    // Has to be set before playback starts, as the status line is the first thing the player reads
    // from the server.
    m_icy->setStatusLine("HTTP/1.0 200 OK");
    makeStandard();
    QVERIFY(startAndWaitPlaying());
    QVERIFY(m_shown->find("balloon:info:Zefirada Test") >= 0);
  }

  void demoStation() {
    const QByteArray port = qgetenv("ETEROFON_STATION_PORT");
    const QByteArray base = "http://127.0.0.1:" + port;
    if (port.isEmpty())
      QSKIP("the demo station does not run (ETEROFON_STATION_PORT)");
    QTcpSocket probe;
    probe.connectToHost("127.0.0.1", port.toUShort());
    // The variable may be set while the station is down, so a short connection decides between
    // running and skipping.
    if (!probe.waitForConnected(1000))
      QSKIP("the demo station does not answer");
    makeController(base + "/zefirada.pls", base + "/serwis/");
    QVERIFY(startAndWaitPlaying());
    QVERIFY(m_shown->find("balloon:info:Zefirada") >= 0);
    QVERIFY(m_shown->find("balloon:info:bitrate: 128") >= 0);
    QCOMPARE(m_c->AdresStrumienia(), QString::fromLatin1(base + "/zefirada.mp3"));

    const QString station = qEnvironmentVariable("ETEROFON_SOURCE_DIR") + "/station/station.sh";
    m_shown->mark = m_shown->all.size();
    // execute() blocks until the script ends and serves no events meanwhile, so the new title
    // reaches the list in the wait below. The mark is set before it all the same, to leave out the
    // title shown at the start.
    QCOMPARE(QProcess::execute(station, {"title", "Łódź; Źródła – Żółć"}), 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_shown->seenSinceMark("balloon:info:Łódź; Źródła – Żółć"), 10000);
    QVERIFY(m_shown->seenSinceMark("hint:Eterofon (odtwarzanie: Łódź; Źródła – Żółć)"));
  }

  // A stream that cannot be opened: the failure balloon, the address
  // forgotten, the engine released; the next start looks the address up.
  // A stream server that sends the player to a local file is one.
  void failedStream_data() {
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("code");
    QTest::newRow("connection refused") << closedPortUrl("/x.mp3") << 20;
    // WEB stands for the address of m_web. The rows are built before init() creates the server for
    // each of them, so its port is not known yet.
    QTest::newRow("not found") << QByteArray("WEB/brak.mp3") << 32;
    QTest::newRow("redirect to a local file") << QByteArray("WEB/dokad") << 2;
  }
  void failedStream() {
    QFETCH(QByteArray, stream);
    QFETCH(int, code);
    stream.replace("WEB", m_web->url(""));
    TinyHttpServer::Route moved = TinyHttpServer::page(302, "");
    // The redirect leads to a file that exists and can be played, so the failure comes from
    // refusing the local address and not from a missing file.
    moved.extraHeaders = "Location: " + QUrl::fromLocalFile(dataFile("tone.mp3")).toEncoded() + "\r\n";
    m_web->route("/dokad", moved);
    m_web->route("/lista.pls", TinyHttpServer::page(200, playlist(stream)));
    makeController(m_web->url("/lista.pls"), m_web->url("/serwis/"));
    m_c->PrzelaczOdtwarzanie();
    QTRY_VERIFY_WITH_TIMEOUT(m_shown->find(failure(code)) >= 0, 10000);
    QVERIFY(m_shown->find("hint:Eterofon (niepodłączony)") >= 0);
    // state:0 closes the failed attempt. Code that reacts to the state can rely on the balloon and
    // the hints having come before it.
    QCOMPARE(m_shown->all.last(), QStringLiteral("state:0"));
    QVERIFY(m_shown->find("scroll:" + kNapis) >= 0);
    QVERIFY(!m_shown->all.contains("state:1"));
    // Forgetting the address is what makes the next start read the playlist again; the count of 2
    // at the end of the test confirms it.
    QCOMPARE(m_c->AdresStrumienia(), QString());
    QVERIFY(!m_c->WatekPolaczenia());
    // The failed attempt releases the engine, so the start below also shows that it can be
    // initialised again.
    QVERIFY(!m_engine->isInitialised());

    m_web->route("/lista.pls", TinyHttpServer::page(200, playlist(m_icy->url())));
    QVERIFY(startAndWaitPlaying());
    QCOMPARE(m_web->count("/lista.pls"), 2);
  }

  // The buffering wait ends when no data comes or the download ends.
  void bufferingBound_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("code");
    // The codes tell the two ends apart: 44 when data stops coming on an open connection, 45 when
    // the connection itself ends.
    QTest::newRow("stalls") << int(IcyServer::Mode::StallAfter) << 44;
    QTest::newRow("ends") << int(IcyServer::Mode::DropAfter) << 45;
  }
  void bufferingBound() {
    QFETCH(int, mode);
    QFETCH(int, code);
    // A buffer this large is not full when the server stalls or drops, so the wait has to end by
    // its own rule and not by success.
    ZapiszLiczbe("Eterofon", "BuforOdczytu", 20000);
    m_icy->setMode(IcyServer::Mode(mode), 300);
    makeStandard();
    m_c->PrzelaczOdtwarzanie();
    QTRY_VERIFY_WITH_TIMEOUT(m_shown->find(failure(code)) >= 0, 15000);
    QVERIFY(m_shown->findPrefix("hint:Eterofon [buforowanie: ") >= 0);
    QVERIFY(!m_shown->all.contains("state:1"));
    QVERIFY(!m_c->WatekPolaczenia());
    QCOMPARE(m_c->AdresStrumienia(), QString());
  }

  // No address from the playlist: the service document gives it.
  void fallback_data() {
    QTest::addColumn<QByteArray>("playlistUrl");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("playlist server down") << closedPortUrl("/lista.pls") << 200 << QByteArray();
    // An empty playlistUrl means the list on our own server, answered with this row's status and
    // body.
    QTest::newRow("error page") << QByteArray() << 404 << QByteArray("<html><body>Not Found</body></html>");
    QTest::newRow("no file1=") << QByteArray() << 200 << QByteArray("[playlist]\nFile2=http://x/\n");
  }
  void fallback() {
    QFETCH(QByteArray, playlistUrl);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    m_web->route("/lista.pls", TinyHttpServer::page(status, body));
    m_web->route("/serwis/1.0.0.0/xml", TinyHttpServer::page(200, serviceDocument(m_icy->url())));
    makeController(playlistUrl.isEmpty() ? m_web->url("/lista.pls") : playlistUrl, m_web->url("/serwis/"));
    QVERIFY(startAndWaitPlaying());
    const qsizetype fallback = m_shown->find("hint:Eterofon [uruchamiam w trybie awaryjnym...]");
    QVERIFY(fallback >= 0);
    QVERIFY(m_shown->find("scroll:[uruchamiam w trybie awaryjnym...]") >= 0);
    QVERIFY(m_shown->findPrefix("hint:Eterofon [buforowanie: ") > fallback);
    QCOMPARE(m_c->AdresStrumienia(), QString::fromLatin1(m_icy->url()));
    // The fallback saves the document under the cache folder that init() points into the temporary
    // one.
    QVERIFY(QFile::exists(m_dir->filePath("cache/Eterofon/eterion_aktualizacja.xml")));

    m_c->PrzelaczOdtwarzanie();
    QVERIFY(startAndWaitPlaying());
    // The address from the document is kept like one from the playlist, so the second start asks
    // for neither.
    QCOMPARE(m_web->count("/serwis/1.0.0.0/xml"), 1);
    // At most one, not exactly one: in the row with the playlist server down, the request never
    // reaches m_web.
    QVERIFY(m_web->count("/lista.pls") <= 1);
  }

  // The service fails too: the fallback's balloon; a later start begins anew.
  // A playlist or service document that trickles in is given up after the
  // phase's time in all; a document over the size cap is refused.
  void fallbackFails_data() {
    QTest::addColumn<QByteArray>("serviceBase");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("trickle");
    // The document is valid, with an address where nothing listens. If a padded version of it were
    // accepted, the result would be a stream failure with its code instead of kAwaria.
    const QByteArray good = serviceDocument("http://127.0.0.1:1/x.mp3");
    QTest::newRow("service down") << closedPortUrl("/serwis/") << 200 << QByteArray() << false;
    QTest::newRow("service error page") << QByteArray() << 500 << QByteArray("<html>error</html>") << false;
    QTest::newRow("no stream element")
        << QByteArray() << 200 << QByteArray("<serwis><app><version>1.0.0.0</version></app></serwis>")
        << false;
    // The filler comes first: 4000 bytes at 20 ms each keep the useful part back for 80 s, far
    // beyond the phase's 3 s.
    QTest::newRow("playlist and document trickle")
        << QByteArray() << 200 << QByteArray(4000, ' ') + good << true;
    // The valid document comes before the filler, so it could be read from the first bytes; the
    // size alone has to refuse it.
    QTest::newRow("document too large")
        << QByteArray() << 200 << good + "<!--" + QByteArray(2 * 1024 * 1024, 'x') + "-->" << false;
  }
  void fallbackFails() {
    QFETCH(QByteArray, serviceBase);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, trickle);
    TinyHttpServer::Route document = TinyHttpServer::page(status, body);
    if (trickle) {
      document.trickleMs = 20;
      TinyHttpServer::Route list = TinyHttpServer::page(200, QByteArray(4000, '\n') + playlist(m_icy->url()));
      // A byte every 20 ms never looks like silence, so it takes the limit on the whole phase to
      // end the lookup. Playlist and document take 3 s each, about 6 s together, inside the 10 s
      // below.
      list.trickleMs = 20;
      m_web->route("/lista.pls", list);
    }
    m_web->route("/serwis/1.0.0.0/xml", document);
    makeController(m_web->url("/lista.pls"), serviceBase.isEmpty() ? m_web->url("/serwis/") : serviceBase);
    m_c->PrzelaczOdtwarzanie();
    QTRY_VERIFY_WITH_TIMEOUT(m_shown->find(kAwaria) >= 0, 10000);
    // The balloon comes last, when the displays have already returned to their idle texts.
    QCOMPARE(m_shown->all.mid(m_shown->all.size() - 3),
             (QStringList{"scroll:" + kNapis, "hint:Eterofon (niepodłączony)", kAwaria}));
    QVERIFY(!m_c->WatekPolaczenia());
    QVERIFY(m_shown->find("hint:Eterofon [uruchamiam w trybie awaryjnym...]") >= 0);

    // The same controller gets a working playlist now, so a failed fallback must not keep it in
    // fallback mode.
    m_web->route("/lista.pls", TinyHttpServer::page(200, playlist(m_icy->url())));
    QVERIFY(startAndWaitPlaying());
  }

  // A stream that drops or stalls while playing: the display leaves
  // "playing" at once, the player reconnects by itself and plays again.
  void reconnects_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("drop") << int(IcyServer::Mode::DropAfter);
    QTest::newRow("stall") << int(IcyServer::Mode::StallAfter);
  }
  void reconnects() {
    QFETCH(int, mode);
    makeStandard();
    QVERIFY(startAndWaitPlaying());
    m_shown->mark = m_shown->all.size();
    m_icy->setMode(IcyServer::Mode(mode), 0);
    // The slot runs when the reconnection is announced, ahead of the try itself, so the first try
    // already finds a working server.
    connect(m_c.get(), &PlaybackController::trayHint, this, [this](const QString& t) {
      if (t.contains("ponowne łączenie"))
        m_icy->setMode(IcyServer::Mode::Play);
    });
    QTRY_VERIFY_WITH_TIMEOUT(m_shown->seenSinceMark("hint:Eterofon [ponowne łączenie... (1/3)]"), 10000);
    QVERIFY(!m_c->Odtwarzanie());
    // state:0 must be the very first event after the break, before any text about reconnecting.
    QCOMPARE(m_shown->since().value(0), QStringLiteral("state:0"));
    QVERIFY(m_shown->seenSinceMark("scroll:[ponowne łączenie... (1/3)]"));
    // The timer's slot was not called while the stream played, so a total of 0 shows that a second
    // spent reconnecting is not counted.
    m_c->SluchanieTimerTimer();
    QCOMPARE(m_c->SekundySluchania(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_c->Odtwarzanie(), 10000);
    QVERIFY(m_shown->findPrefix("hint:Eterofon [buforowanie: ", m_shown->mark) >= 0);
    QVERIFY(m_shown->findPrefix("balloon:error:", m_shown->mark) < 0);
    QVERIFY(m_engine->isPlaying(m_c->KanalStrumienia()));
    // Unlike a failed first start, a reconnection keeps the address and does not go back to the
    // playlist.
    QCOMPARE(m_c->AdresStrumienia(), QString::fromLatin1(m_icy->url()));
  }

  // The station stays down: each try shows its number, then the failure.
  void reconnectGivesUp() {
    makeStandard();
    QVERIFY(startAndWaitPlaying());
    m_shown->mark = m_shown->all.size();
    m_icy->setDown(true);
    // The pauses add up to 200 + 400 + 800 = 1400 ms; the rest of the 15 s is room for noticing
    // the break and for the tries themselves.
    QTRY_VERIFY_WITH_TIMEOUT(m_shown->seenSinceMark(failure(20)), 15000);
    const QStringList s = m_shown->since();
    const qsizetype t1 = s.indexOf("hint:Eterofon [ponowne łączenie... (1/3)]");
    const qsizetype t2 = s.indexOf("hint:Eterofon [ponowne łączenie... (2/3)]");
    const qsizetype t3 = s.indexOf("hint:Eterofon [ponowne łączenie... (3/3)]");
    // t1 is above 0 because state:0 holds index 0, and a missing try has index -1 and breaks the
    // chain. The failure text is shown after the third try, not after each.
    QVERIFY2(s.value(0) == "state:0" && t1 > 0 && t1 < t2 && t2 < t3 && t3 < s.indexOf(failure(20)),
             qPrintable(s.join(" | ")));
    QVERIFY(!s.contains("state:1"));
    QVERIFY(s.contains("hint:Eterofon (niepodłączony)"));
    // Once the tries are used up the address is dropped, as after a failed first start.
    QCOMPARE(m_c->AdresStrumienia(), QString());
    QVERIFY(!m_c->WatekPolaczenia());
  }

  // A stop while the player waits to reconnect, or while a try runs, ends it
  // for good: no further connection, no failure balloon, nothing plays.
  void stopWhileReconnecting_data() {
    QTest::addColumn<bool>("duringTry");
    QTest::newRow("waiting") << false;
    QTest::newRow("trying") << true;
  }
  void stopWhileReconnecting() {
    QFETCH(bool, duringTry);
    makeStandard();
    PlaybackTiming timing;
    timing.noDataMs = 1500;
    timing.watchdogMs = 100;
    timing.stallMs = 1000;
    // A pause of 10 ms brings the try on almost at once; one of 1000 ms leaves time for the stop
    // to fall inside the pause.
    timing.reconnectPausesMs = {duringTry ? 10 : 1000, 200, 200};
    m_c->setTiming(timing);
    QVERIFY(startAndWaitPlaying());
    const int before = m_icy->connections();
    if (duringTry) {
      // The stream drops; the try connects to a server that never answers.
      m_icy->setMode(IcyServer::Mode::DropAfter, 0);
      connect(m_c.get(), &PlaybackController::trayHint, this, [this](const QString& t) {
        if (t.contains("ponowne łączenie"))
          m_icy->setMode(IcyServer::Mode::Silent);
      });
      // One more connection than before shows that the try has reached the silent server and is
      // now hanging there.
      QTRY_VERIFY_WITH_TIMEOUT(m_icy->connections() > before, 10000);
    } else {
      m_icy->setMode(IcyServer::Mode::DropAfter, 0);
      QTRY_VERIFY_WITH_TIMEOUT(m_c->reconnecting(), 10000);
    }
    // True in both rows: the pause between tries counts as a connection attempt as much as the try
    // does.
    QVERIFY(m_c->WatekPolaczenia());
    m_shown->mark = m_shown->all.size();
    // While reconnecting, the toggle means stop. In a first attempt it does not: see
    // toggleDuringAttemptStartsNothing.
    m_c->PrzelaczOdtwarzanie();
    QVERIFY(!m_c->WatekPolaczenia());
    QVERIFY(!m_c->reconnecting());
    QVERIFY(m_shown->seenSinceMark("hint:Eterofon (zatrzymany)"));
    QVERIFY(m_shown->seenSinceMark("balloon:info:Zatrzymano odtwarzanie"));
    // The station is back; the pauses and the try's time-out pass unheeded.
    m_icy->setMode(IcyServer::Mode::Play);
    const int after = m_icy->connections();
    // Longer than all three pauses of the waiting row (1000 + 200 + 200 = 1400 ms) and than the
    // 1500 ms without data in the other, so a leftover try would show in the connection count.
    QTest::qWait(2500);
    QCOMPARE(m_icy->connections(), after);
    QVERIFY2(m_shown->findPrefix("balloon:error:", m_shown->mark) < 0,
             qPrintable(m_shown->since().join(" | ")));
    QVERIFY(!m_shown->seenSinceMark("state:1"));
    QVERIFY(!m_c->Odtwarzanie());
    // The next start plays as usual.
    QVERIFY(startAndWaitPlaying());
  }

  // A second toggle while the first attempt still connects shows state:0 and nothing else. It
  // neither opens a second connection nor ends the attempt, which is still running when the test
  // finishes and is ended by cleanup().
  void toggleDuringAttemptStartsNothing() {
    m_icy->setMode(IcyServer::Mode::Silent);
    makeStandard();
    m_c->PrzelaczOdtwarzanie();
    // The attempt must have reached the silent server first, or the connection count below would
    // prove nothing.
    QTRY_COMPARE_WITH_TIMEOUT(m_icy->connections(), 1, 5000);
    m_shown->mark = m_shown->all.size();
    m_c->PrzelaczOdtwarzanie();
    QCOMPARE(m_shown->since(), QStringList{"state:0"});
    QTest::qWait(300);
    QCOMPARE(m_icy->connections(), 1);
    QVERIFY(m_c->WatekPolaczenia());
  }

  // Quitting mid-attempt returns at once and nothing is shown afterwards.
  void quitDuringAttempt_data() {
    QTest::addColumn<QString>("phase");
    QTest::newRow("looking up") << "lookup";
    QTest::newRow("connecting") << "connect";
    QTest::newRow("buffering") << "buffer";
    QTest::newRow("reconnecting") << "reconnect";
  }
  void quitDuringAttempt() {
    QFETCH(QString, phase);
    if (phase == "lookup") {
      // A playlist server that never answers holds the attempt in the lookup phase.
      TinyHttpServer::Route silent;
      silent.silent = true;
      m_web->route("/lista.pls", silent);
      m_web->route("/serwis/1.0.0.0/xml", TinyHttpServer::page(200, serviceDocument(m_icy->url())));
      makeController(m_web->url("/lista.pls"), m_web->url("/serwis/"));
    } else {
      // With this buffer the attempt cannot get past buffering: it hangs on a silent server, or on
      // one that stalls after sending a little.
      ZapiszLiczbe("Eterofon", "BuforOdczytu", 20000);
      m_icy->setMode(phase == "connect" ? IcyServer::Mode::Silent : IcyServer::Mode::StallAfter, 300);
      makeStandard();
    }
    if (phase == "reconnect") {
      // Undoes the two settings above, because the reconnect row needs a stream that plays before
      // it can break.
      ZapiszLiczbe("Eterofon", "BuforOdczytu", 1000);
      m_icy->setMode(IcyServer::Mode::Play);
      QVERIFY(startAndWaitPlaying());
      connect(m_c.get(), &PlaybackController::trayHint, this, [this](const QString& t) {
        if (t.contains("ponowne łączenie"))
          m_icy->setMode(IcyServer::Mode::Silent);
      });
      m_icy->setMode(IcyServer::Mode::DropAfter, 0);
      // The second connection is the reconnection try, held by the server that has gone silent by
      // then.
      QTRY_VERIFY_WITH_TIMEOUT(m_icy->connections() >= 2, 10000);
    } else {
      m_c->PrzelaczOdtwarzanie();
      if (phase == "lookup")
        QTRY_COMPARE_WITH_TIMEOUT(m_web->count("/lista.pls"), 1, 5000);
      else if (phase == "connect")
        QTRY_COMPARE_WITH_TIMEOUT(m_icy->connections(), 1, 5000);
      else
        QTRY_VERIFY_WITH_TIMEOUT(m_shown->findPrefix("hint:Eterofon [buforowanie: ") >= 0, 5000);
    }
    QVERIFY(m_c->WatekPolaczenia());
    m_shown->mark = m_shown->all.size();
    QElapsedTimer clock;
    clock.start();
    m_c->shutdown();
    // The blocked steps could last up to 3 s by themselves, so an end within 1 s means that
    // shutdown() breaks them off instead of waiting them out.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!m_engine->isInitialised());
    QTest::qWait(1500);
    // Events already on their way from the connection thread must be dropped as well; the wait
    // before this gives them time to turn up.
    QCOMPARE(m_shown->since(), QStringList());
    // After shutdown() the toggle is dead: no start and no text.
    m_c->PrzelaczOdtwarzanie();
    QCOMPARE(m_shown->since(), QStringList());
    clock.restart();
    // The recorder goes before the controller it listens to. cleanup() copes with both being gone.
    m_shown.reset();
    m_c.reset();
    QVERIFY(clock.elapsed() < 1000);
  }

  void noInternet() {
    makeStandard();
    m_c->setConnectivityCheck([] { return false; });
    m_c->PrzelaczOdtwarzanie();
    QTest::qWait(300);
    // The balloon is the only event: no state change and no hint, because the check comes before
    // anything is started.
    QCOMPARE(m_shown->all, QStringList{"balloon:error:Nie wykryłem dostępu do internetu"});
    QVERIFY(m_web->requests().isEmpty());
    QVERIFY(!m_c->WatekPolaczenia());
  }

  void noSoundDevice() {
    // A sink that writes to a folder that does not exist cannot be opened, which stands in for a
    // missing device.
    qputenv("ETEROFON_AUDIO_SINK", "wav:/nonexistent-folder/out.wav");
    makeStandard();
    m_c->PrzelaczOdtwarzanie();
    // Restored before the checks, which may leave the test early; initTestCase sets it just once,
    // so later tests would otherwise inherit the broken sink. It also shows that the failure
    // happens within the toggle.
    qputenv("ETEROFON_AUDIO_SINK", "null");
    QCOMPARE(m_shown->all,
             QStringList{"balloon:error:Nie można przygotować domyślnego urządzenia do obsługi dźwięku"});
    QVERIFY(!m_c->WatekPolaczenia());
    // The engine recovers without a restart of the program: the sink is chosen anew at the next
    // start.
    QVERIFY(startAndWaitPlaying());
  }

  // The slider sets the stream's volume and stores it; the next connection
  // starts at the stored volume.
  void volume() {
    makeStandard();
    m_c->RegulatorTrackBarChange(80);  // nothing plays: only stored
    QCOMPARE(CzytajLiczbe("Eterofon", "PoziomGlosnosci", 50), 80);
    QVERIFY(startAndWaitPlaying());
    // The slider's 0 to 100 maps to 0 to 1 in the engine, so the stored 80 gives 0.80. The
    // tolerance covers float rounding.
    QVERIFY(qAbs(*m_engine->volume(m_c->KanalStrumienia()) - 0.80f) < 0.001f);
    m_c->RegulatorTrackBarChange(37);
    QVERIFY(qAbs(*m_engine->volume(m_c->KanalStrumienia()) - 0.37f) < 0.001f);
    QCOMPARE(CzytajLiczbe("Eterofon", "PoziomGlosnosci", 50), 37);
    m_c->PrzelaczOdtwarzanie();
    QVERIFY(startAndWaitPlaying());
    // The new stream takes the stored 37, not the 80 that the previous one started with.
    QVERIFY(qAbs(*m_engine->volume(m_c->KanalStrumienia()) - 0.37f) < 0.001f);
  }

  // The system sleeps while the station plays: the stream is cut before the
  // sleep and, on waking, the same address is tried again at once through
  // the reconnection path. A stop meanwhile ends that for good.
  void sleepAndWake_data() {
    QTest::addColumn<bool>("stoppedMeanwhile");
    QTest::newRow("wakes playing") << false;
    QTest::newRow("stopped while asleep") << true;
  }
  void sleepAndWake() {
    QFETCH(bool, stoppedMeanwhile);
    makeStandard();
    QVERIFY(startAndWaitPlaying());
    const audio::StreamHandle before = m_c->KanalStrumienia();
    m_shown->mark = m_shown->all.size();
    m_c->setSleeping(true);
    QVERIFY(!m_c->Odtwarzanie());
    QVERIFY(m_c->waitingToResume());
    // The handle was saved before the sleep, so this checks the old stream itself and not the
    // controller's idea of it.
    QVERIFY(!m_engine->isPlaying(before));
    // No balloon and no failure: the listener sees a pause. The events must be there when
    // setSleeping returns, since the system may sleep right after.
    QCOMPARE(m_shown->since(), (QStringList{"state:0", "hint:Eterofon [wstrzymano na czas uśpienia]",
                                            "scroll:[wstrzymano na czas uśpienia]"}));
    if (stoppedMeanwhile) {
      // With nothing playing but a resume pending, the toggle cancels the resume instead of
      // starting a stream.
      m_c->PrzelaczOdtwarzanie();
      QVERIFY(m_shown->seenSinceMark("hint:Eterofon (zatrzymany)"));
      QVERIFY(!m_c->WatekPolaczenia());
    }
    m_c->setSleeping(false);
    if (stoppedMeanwhile) {
      // Well past the first pause of 200 ms, so a reconnection that survived the stop would have
      // connected by now.
      QTest::qWait(1000);
      QCOMPARE(m_icy->connections(), 1);
      QVERIFY(!m_c->Odtwarzanie());
      QVERIFY(!m_c->reconnecting());
      return;
    }
    // Checked without waiting, so the try is announced within the wake-up call.
    QVERIFY(m_shown->seenSinceMark("hint:Eterofon [ponowne łączenie... (1/3)]"));
    QTRY_VERIFY_WITH_TIMEOUT(m_c->Odtwarzanie(), 10000);
    QCOMPARE(m_icy->connections(), 2);
    QVERIFY(m_engine->isPlaying(m_c->KanalStrumienia()));
    QVERIFY(m_shown->findPrefix("balloon:error:", m_shown->mark) < 0);
    // Counted over the whole list: once for the first start and once after waking.
    QCOMPARE(m_shown->all.count("state:1"), 2);
  }

  // The network goes away and the stream with it: the player waits for the
  // network instead of using up its tries, however long that takes, and
  // connects again as soon as it is back. (Without news of the network the
  // tries run out as before: reconnectGivesUp.)
  void networkLossWaitsForReturn() {
    makeStandard();
    QVERIFY(startAndWaitPlaying());
    m_c->setNetworkAvailable(false);
    // Losing the network does not stop playback by itself; it changes what happens when the stream
    // breaks, which the next step brings about.
    QVERIFY(m_c->Odtwarzanie());  // a stream that still plays is left alone
    m_shown->mark = m_shown->all.size();
    m_icy->setDown(true);
    QTRY_VERIFY_WITH_TIMEOUT(m_shown->seenSinceMark("hint:Eterofon [czekam na połączenie z siecią...]"),
                             10000);
    QVERIFY(!m_shown->seenSinceMark("hint:Eterofon [ponowne łączenie... (1/3)]"));
    // The pauses add up to 1400 ms, so with the usual three tries the player would have given up
    // by now.
    QTest::qWait(2000);  // longer than every pause together
    QVERIFY(m_c->waitingToResume());
    QVERIFY(m_shown->findPrefix("balloon:error:", m_shown->mark) < 0);
    // The server comes back before the network is reported, so the first try after the news can
    // succeed.
    m_icy->setDown(false);
    m_c->setNetworkAvailable(true);
    QTRY_VERIFY_WITH_TIMEOUT(m_c->Odtwarzanie(), 10000);
    QVERIFY(m_shown->findPrefix("balloon:error:", m_shown->mark) < 0);
  }

  // The network goes while a reconnection try waits for its pause: the try
  // waits for the network instead.
  void networkLossDuringReconnection() {
    makeStandard();
    PlaybackTiming timing;
    timing.noDataMs = 1500;
    timing.watchdogMs = 100;
    timing.stallMs = 1000;
    // Pauses of a second leave time to report the loss of the network before the first try goes
    // out.
    timing.reconnectPausesMs = {1000, 1000, 1000};
    m_c->setTiming(timing);
    QVERIFY(startAndWaitPlaying());
    m_shown->mark = m_shown->all.size();
    m_icy->setDown(true);
    QTRY_VERIFY_WITH_TIMEOUT(m_c->reconnecting(), 10000);
    m_c->setNetworkAvailable(false);
    // The switch happens within the call: the pending try is held back and not left to run out its
    // pause.
    QVERIFY(m_c->waitingToResume());
    QVERIFY(m_shown->seenSinceMark("hint:Eterofon [czekam na połączenie z siecią...]"));
    m_icy->setDown(false);
    m_c->setNetworkAvailable(true);
    QTRY_VERIFY_WITH_TIMEOUT(m_c->Odtwarzanie(), 10000);
    // One connection for the start and one after the return: no try was made in between.
    QCOMPARE(m_icy->connections(), 2);
  }

  // Stopped by the listener, the player never starts by itself.
  void stoppedPlayerStaysStopped() {
    makeStandard();
    QVERIFY(startAndWaitPlaying());
    m_c->PrzelaczOdtwarzanie();
    // The mark comes after the stop, so the stop's own events do not count against the empty list
    // expected below.
    m_shown->mark = m_shown->all.size();
    // Sleep and network loss overlap on purpose: each return is a moment at which a player that
    // had been playing would connect again.
    m_c->setSleeping(true);
    m_c->setNetworkAvailable(false);
    m_c->setSleeping(false);
    m_c->setNetworkAvailable(true);
    // Longer than the first pause of 200 ms, so a try started by mistake would have connected.
    QTest::qWait(500);
    QCOMPARE(m_shown->since(), QStringList());
    QCOMPARE(m_icy->connections(), 1);
    QVERIFY(!m_c->WatekPolaczenia());
  }
};

QTEST_GUILESS_MAIN(TestPlaybackController)
#include "tst_playbackcontroller.moc"
