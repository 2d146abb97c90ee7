// The desktop's media controls: the program offers itself as a media player
// on the session bus, and the desktop's own clients (playerctl, gdbus) start
// and stop it, read what plays and set the volume, with the same texts,
// sound and saved values as the hot key and the slider give.

#include "e2e.h"
#include "icyserver.h"
#include "tinyhttpserver.h"
#include "xwindow.h"

#include <QProcess>
#include <QTest>
#include <QTime>

#include <optional>

namespace {

const QString kBusName = QStringLiteral("org.mpris.MediaPlayer2.eterofon");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

QByteArray playlist(const QByteArray& streamUrl) {
  return "[playlist]\r\nNumberOfEntries=1\r\nFile1=" + streamUrl + "\r\nTitle1=Zefirada\r\nLength1=-1\r\n";
}

// Runs playerctl on our player, in a UTF-8 locale so titles come out as
// sent; its output, or nothing when it failed.
std::optional<QString> runPlayerctl(const QStringList& args) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LC_ALL", "C.UTF-8");
  p.setProcessEnvironment(env);
  p.start("playerctl", args);
  if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return std::nullopt;
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A query: the answer, empty when it failed.
QString playerctl(const QStringList& args) {
  return runPlayerctl(QStringList{"-p", "eterofon"} + args).value_or(QString());
}

// A command: whether playerctl carried it out.
bool send(const QStringList& args) {
  return runPlayerctl(QStringList{"-p", "eterofon"} + args).has_value();
}

QString gdbus(const QString& method, const QStringList& args = {}) {
  return e2e::run(QStringLiteral("gdbus"),
                  QStringList{QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                              kBusName, QStringLiteral("--object-path"),
                              QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("--method"), method} +
                      args)
      .value_or(QString())
      .trimmed();
}

// A property as gdbus prints it: "(<'Stopped'>,)".
QString busProperty(const QString& interface, const QString& name) {
  return gdbus(QStringLiteral("org.freedesktop.DBus.Properties.Get"), {interface, name});
}

// The area once it has been drawn: two grabs in a row alike.
QImage settledGrab(const QRect& area) {
  QImage last = xwindow::grab(area);
  const bool settled = QTest::qWaitFor([&] {
    QImage next = xwindow::grab(area);
    std::swap(next, last);
    return next == last;
  });
  return settled ? last : QImage();
}

// `playerctl --follow`: one line each time what it shows changes, which it
// learns only from the player's PropertiesChanged signals.
class Follower {
public:
  explicit Follower(const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C.UTF-8");
    m_process.setProcessEnvironment(env);
    m_process.start(
        QStringLiteral("playerctl"),
        QStringList{QStringLiteral("-p"), QStringLiteral("eterofon"), QStringLiteral("--follow")} + args);
  }
  ~Follower() {
    m_process.kill();
    m_process.waitForFinished();
  }
  bool waitFor(const QString& line, int ms = 15000) {
    return QTest::qWaitFor(
        [&] {
          while (m_process.canReadLine())
            m_lines.append(QString::fromUtf8(m_process.readLine()).trimmed());
          return m_lines.contains(line);
        },
        ms);
  }
  QString seen() const { return m_lines.join(QStringLiteral(" | ")); }

private:
  QProcess m_process;
  QStringList m_lines;
};

}  // namespace

class MprisE2E : public QObject {
  Q_OBJECT

  std::unique_ptr<e2e::Sandbox> m_box;
  std::unique_ptr<e2e::EterofonProcess> m_app;
  std::unique_ptr<TinyHttpServer> m_web;
  std::unique_ptr<IcyServer> m_icy;

  // The program, stopped, with its playlist pointing at our ICY server; ready
  // once the desktop sees the player.
  bool startProgram() {
    m_web->route("/lista.pls", TinyHttpServer::page(200, playlist(m_icy->url())));
    m_box->setSetting("UrlStrumien", QString::fromLatin1(m_web->url("/lista.pls")));
    m_app = std::make_unique<e2e::EterofonProcess>(*m_box);
    return m_app->start() && QTest::qWaitFor([] { return playerctl({"status"}) == "Stopped"; });
  }

  bool waitForStatus(const QString& status) {
    return QTest::qWaitFor([&] { return playerctl({"status"}) == status; }, 15000);
  }

private Q_SLOTS:
  void init() {
    E2E_REQUIRE_DESKTOP();
    m_box = std::make_unique<e2e::Sandbox>();
    m_web = std::make_unique<TinyHttpServer>();
    m_icy = std::make_unique<IcyServer>(qEnvironmentVariable("ETEROFON_SOURCE_DIR") +
                                        "/tests/data/playback/tone.mp3");
  }

  void cleanup() {
    if (m_app)
      m_app->terminate();
    m_app.reset();
    m_icy.reset();
    m_web.reset();
    m_box.reset();
  }

  // What a panel reads before anything plays: the player's name and what it
  // offers, with the D-Bus types the desktop expects.
  void propertiesAtRest() {
    struct Row {
      QString interface, name, shown;
    };
    const Row rows[] = {
        {kRoot, "Identity", "(<'Eterofon'>,)"},
        {kRoot, "DesktopEntry", "(<'" ETEROFON_APP_ID "'>,)"},
        {kRoot, "CanQuit", "(<true>,)"},
        {kRoot, "CanRaise", "(<true>,)"},
        {kRoot, "HasTrackList", "(<false>,)"},
        {kPlayer, "PlaybackStatus", "(<'Stopped'>,)"},
        {kPlayer, "Metadata",
         "(<{'mpris:trackid': <objectpath '/org/mpris/MediaPlayer2/TrackList/NoTrack'>, "
         "'xesam:title': <'Eterofon'>}>,)"},
        {kPlayer, "Volume", "(<0.37>,)"},  // the stored one
        {kPlayer, "CanPlay", "(<true>,)"},
        {kPlayer, "CanPause", "(<true>,)"},
        {kPlayer, "CanControl", "(<true>,)"},
        {kPlayer, "CanGoNext", "(<false>,)"},
        {kPlayer, "CanGoPrevious", "(<false>,)"},
        {kPlayer, "CanSeek", "(<false>,)"},
        {kPlayer, "Position", "(<int64 0>,)"},
    };
    m_box->setSetting("PoziomGlosnosci", 37);
    QVERIFY(startProgram());
    for (const Row& row : rows) {
      const QString shown = busProperty(row.interface, row.name);
      QVERIFY2(shown == row.shown, qPrintable(row.name + ": " + shown));
    }
  }

  // play-pause is the hot key: the station's texts as notifications, sound,
  // status and metadata (title and station's name), a new title signalled;
  // then "Zatrzymano odtwarzanie", silence, and the label again.
  void playPauseStartsAndStops() {
    QVERIFY(startProgram());
    Follower follower({"metadata", "--format", "{{status}}|{{artist}}|{{title}}"});
    e2e::NotifyLog log;
    QVERIFY(send({"play-pause"}));
    QVERIFY(waitForStatus("Playing"));
    QVERIFY2(follower.waitFor("Playing|Zefirada Test|Test - Tytuł"), qPrintable(follower.seen()));
    QVERIFY(QTest::qWaitFor([&] { return log.bodies().size() >= 3; }, 5000));
    QCOMPARE(log.bodies(), (QStringList{"Zefirada Test", "bitrate: 128", "Test - Tytuł"}));
    QVERIFY(e2e::heard());
    QCOMPARE(playerctl({"metadata", "title"}), "Test - Tytuł");
    QCOMPARE(playerctl({"metadata", "artist"}), "Zefirada Test");
    const QString firstTrack = playerctl({"metadata", "mpris:trackid"});  // printed in quotes
    QVERIFY2(firstTrack.startsWith("'/eterofon/track/"), qPrintable(firstTrack));

    m_icy->setTitle("Łódź; nowy – tytuł");
    QVERIFY2(follower.waitFor("Playing|Zefirada Test|Łódź; nowy – tytuł"), qPrintable(follower.seen()));
    const QString nextTrack = playerctl({"metadata", "mpris:trackid"});
    QVERIFY2(nextTrack.startsWith("'/eterofon/track/") && nextTrack != firstTrack, qPrintable(nextTrack));

    log.mark();
    QVERIFY(send({"play-pause"}));
    QVERIFY2(follower.waitFor("Stopped|Zefirada Test|Eterofon"), qPrintable(follower.seen()));
    QVERIFY(QTest::qWaitFor([&] { return log.bodies() == QStringList{"Zatrzymano odtwarzanie"}; }, 5000));
    QTest::qWait(300);
    QVERIFY(e2e::soundLevel() < 50);
  }

  // The demo station (Icecast): a title set on the station while listening
  // is what the desktop shows, with the station's name.
  void demoStationTitle() {
    const QByteArray port = qgetenv("ETEROFON_STATION_PORT");
    if (port.isEmpty())
      QSKIP("the demo station does not run (ETEROFON_STATION_PORT)");
    m_box->setSetting("UrlStrumien", "http://127.0.0.1:" + QString::fromLatin1(port) + "/zefirada.pls");
    m_app = std::make_unique<e2e::EterofonProcess>(*m_box);
    QVERIFY(m_app->start());
    QVERIFY(QTest::qWaitFor([] { return playerctl({"status"}) == "Stopped"; }));
    QVERIFY(send({"play"}));
    QVERIFY(waitForStatus("Playing"));
    const QString title = QStringLiteral("Żółć – Łódź %1").arg(QTime::currentTime().toString("HHmmsszzz"));
    const QString station = qEnvironmentVariable("ETEROFON_SOURCE_DIR") + "/station/station.sh";
    QCOMPARE(QProcess::execute(station, {"title", title}), 0);
    QVERIFY(QTest::qWaitFor([&] { return playerctl({"metadata", "title"}) == title; }, 15000));
    QCOMPARE(playerctl({"metadata", "artist"}), "Zefirada");
  }

  // Play and Pause/Stop go through the toggle only where it does what they
  // say: play while playing and stop while stopped leave things be.
  void commandsKeepTheirMeaning() {
    QVERIFY(startProgram());
    e2e::NotifyLog log;
    QVERIFY(send({"stop"}));
    QVERIFY(send({"pause"}));
    QCOMPARE(playerctl({"status"}), "Stopped");
    QVERIFY(send({"play"}));
    QVERIFY(waitForStatus("Playing"));
    QVERIFY(send({"play"}));
    QCOMPARE(playerctl({"status"}), "Playing");
    QVERIFY(QTest::qWaitFor([&] { return log.bodies().size() == 3; }, 15000));
    QCOMPARE(log.bodies(), (QStringList{"Zefirada Test", "bitrate: 128", "Test - Tytuł"}));
    QCOMPARE(m_icy->connections(), 1);

    log.mark();
    QVERIFY(send({"pause"}));
    QCOMPARE(playerctl({"status"}), "Stopped");
    QVERIFY(QTest::qWaitFor([&] { return log.bodies() == QStringList{"Zatrzymano odtwarzanie"}; }, 5000));
    QVERIFY(send({"play"}));
    QVERIFY(waitForStatus("Playing"));
    QVERIFY(send({"stop"}));
    QCOMPARE(playerctl({"status"}), "Stopped");
    QVERIFY(QTest::qWaitFor([&] { return log.bodies().count("Zatrzymano odtwarzanie") == 2; }, 5000));
  }

  // The volume is the slider's: set from the desktop it moves the slider,
  // applies to the stream and is stored; moved with the wheel, the desktop
  // hears of it. Beyond 0..1 it is held at the ends.
  void volumeBothWays() {
    m_box->setSetting("PoziomGlosnosci", 100);
    QVERIFY(startProgram());
    Follower follower({"volume"});
    QVERIFY(send({"play"}));
    QVERIFY(waitForStatus("Playing"));
    QVERIFY(e2e::heard());
    const double loud = e2e::soundLevel();

    gdbus("org.mpris.MediaPlayer2.Raise");
    QString window;
    QVERIFY(QTest::qWaitFor([&] { return xwindow::isViewable(window = xwindow::mainWindow(m_app->pid())); }));
    const QRect at = xwindow::geometry(window);
    const QRect slider(at.topLeft() + QPoint(1 + 10, 23 + 118), QSize(275, 28));
    const QImage before = settledGrab(slider);

    QVERIFY(send({"volume", "0.3"}));
    QVERIFY(QTest::qWaitFor([&] { return m_box->setting("PoziomGlosnosci") == "30"; }, 5000));
    QCOMPARE(playerctl({"volume"}), "0.300000");
    QVERIFY(QTest::qWaitFor([&] { return xwindow::grab(slider) != before; }, 5000));
    QTest::qWait(300);
    const double quiet = e2e::soundLevel();
    QVERIFY2(quiet > loud * 0.2 && quiet < loud * 0.4,
             qPrintable(QStringLiteral("%1 %2").arg(loud).arg(quiet)));

    xwindow::wheel(at.topLeft() + QPoint(200, 50), false, 2);
    QVERIFY(QTest::qWaitFor([&] { return m_box->setting("PoziomGlosnosci") == "20"; }, 5000));
    QVERIFY2(follower.waitFor("0.200000"), qPrintable(follower.seen()));

    gdbus("org.freedesktop.DBus.Properties.Set", {kPlayer, "Volume", "<1.5>"});
    QVERIFY(QTest::qWaitFor([&] { return m_box->setting("PoziomGlosnosci") == "100"; }, 5000));
    gdbus("org.freedesktop.DBus.Properties.Set", {kPlayer, "Volume", "<-0.5>"});
    QVERIFY(QTest::qWaitFor([&] { return m_box->setting("PoziomGlosnosci") == "0"; }, 5000));
    QCOMPARE(playerctl({"volume"}), "0.000000");
  }

  // Raise shows the hidden window and leaves a shown one shown; Quit is
  // "&Zakończ": the listening time and the position are saved, the player
  // leaves the bus.
  void raiseAndQuit() {
    QVERIFY(startProgram());
    gdbus("org.mpris.MediaPlayer2.Raise");
    QString window;
    QVERIFY(QTest::qWaitFor([&] { return xwindow::isViewable(window = xwindow::mainWindow(m_app->pid())); }));
    gdbus("org.mpris.MediaPlayer2.Raise");
    QCOMPARE(playerctl({"status"}), "Stopped");  // answered after the second Raise was handled
    QVERIFY(xwindow::isViewable(window));

    QVERIFY(send({"play"}));
    QVERIFY(waitForStatus("Playing"));
    QVERIFY(m_box->setting("CzasSluchania").isNull());
    QVERIFY(!gdbus("org.mpris.MediaPlayer2.Quit").isEmpty());
    QVERIFY(m_app->waitForExit());
    QCOMPARE(m_app->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_app->exitCode(), 0);
    QVERIFY(!m_box->setting("CzasSluchania").isNull());
    QVERIFY(!m_box->setting("PozycjaOknaGlownego").isNull());
    QVERIFY(!runPlayerctl({"-l"}).value_or(QString()).contains("eterofon"));
  }

  // A second copy on the same desktop (from another home) is offered under
  // an instance name of its own, beside the first.
  void secondCopyTakesAnInstanceName() {
    QVERIFY(startProgram());
    e2e::Sandbox otherHome;
    e2e::EterofonProcess second(otherHome);
    QVERIFY(second.start());
    const QString instance = "eterofon.instance" + QString::number(second.pid());
    QVERIFY(QTest::qWaitFor(
        [&] { return runPlayerctl({"-l"}).value_or(QString()).split('\n').contains(instance); }));
    QCOMPARE(runPlayerctl({"-p", instance, "status"}).value_or(QString()), "Stopped");
    QCOMPARE(playerctl({"status"}), "Stopped");
    QVERIFY(second.terminate());
  }

  // Without a session bus there are no media controls, and nothing else is
  // amiss: the program starts, plays on the hot key and ends as usual.
  void noSessionBus() {
    m_web->route("/lista.pls", TinyHttpServer::page(200, playlist(m_icy->url())));
    m_box->setSetting("UrlStrumien", QString::fromLatin1(m_web->url("/lista.pls")));
    m_app = std::make_unique<e2e::EterofonProcess>(*m_box);
    m_app->setEnv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_box->path() + "/no-bus");
    QVERIFY(m_app->start());
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+F12")});
    QVERIFY(QTest::qWaitFor([&] { return m_icy->connections() == 1; }, 10000));
    QVERIFY(e2e::heard());
    QVERIFY(m_app->terminate());
    QCOMPARE(m_app->exitCode(), 0);
  }
};

QTEST_MAIN(MprisE2E)
#include "tst_e2e_mpris.moc"
