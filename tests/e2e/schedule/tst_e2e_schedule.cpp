// The schedule as a listener meets it, against the demo station's schedule
// rewritten for each case (station.sh schedule ...): the programme row on the
// shown window, a live programme's reminder with its sound and "&Tak"
// starting playback, and a marked moment starting playback with its balloon.

#include "e2e.h"
#include "xwindow.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>

namespace {

const QString kReminderTitle = QStringLiteral("Zbliża się audycja Na Żywo w radio Zefirada");

QString port() {
  return qEnvironmentVariable("ETEROFON_STATION_PORT", QStringLiteral("18000"));
}

bool stationRuns() {
  return !qEnvironmentVariable("ETEROFON_STATION_DIR").isEmpty() &&
         e2e::run(QStringLiteral("curl"),
                  {QStringLiteral("-sf"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                   QStringLiteral("http://127.0.0.1:%1/ramowka.xml").arg(port())})
             .has_value();
}

bool serveSchedule(const QStringList& mode) {
  const QString script = qEnvironmentVariable("ETEROFON_SOURCE_DIR") + QStringLiteral("/station/station.sh");
  return e2e::run(script, QStringList{QStringLiteral("schedule")} + mode).has_value();
}

void keepScreenshot(const QImage& image, const QString& name) {
  const QString folder = qEnvironmentVariable("ETEROFON_SCREENSHOT_DIR");
  if (!folder.isEmpty()) {
    QDir().mkpath(folder);
    image.save(QDir(folder).filePath(name));
  }
}

int countColour(const QImage& image, const QColor& colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      count += image.pixelColor(x, y) == colour ? 1 : 0;
  return count;
}

// Records the null sink's monitor into a file from construction on (so
// nothing depends on the test's event loop); loudest() is the highest root
// mean square of any 100 ms since the last mark(), on a 0..32767 scale.
class SinkRecorder {
public:
  SinkRecorder() {
    m_parec.setStandardOutputFile(m_dir.filePath(QStringLiteral("sink.raw")));
    m_parec.start(QStringLiteral("parec"),
                  {QStringLiteral("--latency-msec=20"), QStringLiteral("-d"),
                   qEnvironmentVariable("ETEROFON_PULSE_MONITOR"), QStringLiteral("--format=s16le"),
                   QStringLiteral("--channels=1"), QStringLiteral("--rate=8000"), QStringLiteral("--raw")});
    m_ready = m_parec.waitForStarted() && e2e::waitUntil([this] { return bytes().size() > 0; }, 3000);
  }
  ~SinkRecorder() {
    m_parec.terminate();
    m_parec.waitForFinished();
  }
  bool ready() const { return m_ready; }
  double loudest() const {
    const QByteArray raw = bytes().mid(m_from);
    const auto* samples = reinterpret_cast<const qint16*>(raw.constData());
    const qsizetype n = raw.size() / 2;
    double best = 0;
    for (qsizetype start = 0; start + 800 <= n; start += 800) {
      double sum = 0;
      for (qsizetype i = start; i < start + 800; ++i)
        sum += double(samples[i]) * samples[i];
      best = std::max(best, std::sqrt(sum / 800));
    }
    return best;
  }
  void mark() { m_from = bytes().size() & ~qsizetype(1); }

private:
  QByteArray bytes() const {
    QFile file(m_dir.filePath(QStringLiteral("sink.raw")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir m_dir;
  QProcess m_parec;
  qsizetype m_from = 0;
  bool m_ready = false;
};

}  // namespace

class ScheduleTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void init();
  void cleanup();
  void programmeRowOnTheShownWindow();
  void liveReminderWithSoundAndTak();
  void scheduledStartWithItsBalloon();
  void scheduleWindowFromTheTrayMenu();

private:
  bool launch();

  std::unique_ptr<e2e::Sandbox> m_box;
  std::unique_ptr<e2e::EterofonProcess> m_app;
};

void ScheduleTest::init() {
  E2E_REQUIRE_DESKTOP();
  if (!stationRuns())
    QSKIP("needs the demo station (station/station.sh start) with the program built for it");
  m_box = std::make_unique<e2e::Sandbox>();
  m_box->setSetting(QStringLiteral("UrlStrumien"),
                    QStringLiteral("http://127.0.0.1:%1/zefirada.pls").arg(port()));
}

void ScheduleTest::cleanup() {
  if (m_app)
    m_app->terminate();
  m_app.reset();
  m_box.reset();
  if (stationRuns())
    serveSchedule({QStringLiteral("normal")});
}

bool ScheduleTest::launch() {
  m_app = std::make_unique<e2e::EterofonProcess>(*m_box);
  if (!m_app->start()) {
    qWarning("eterofon did not start: %s", qPrintable(m_app->errorOutput()));
    return false;
  }
  return true;
}

// A programme on air now that runs to midnight, and tomorrow's first after it.
void ScheduleTest::programmeRowOnTheShownWindow() {
  QVERIFY(serveSchedule({QStringLiteral("now")}));
  QVERIFY(launch());
  QString window;
  QString tray;
  QVERIFY(e2e::waitUntil([&] {
    window = xwindow::mainWindow(m_app->pid());
    tray = xwindow::trayIcon(m_app->pid());
    return !window.isEmpty() && !tray.isEmpty();
  }));
  xwindow::click(xwindow::geometry(tray).center());
  QVERIFY(e2e::waitUntil([&] { return xwindow::isViewable(window); }, 5000));
  const QRect area = xwindow::geometry(window);
  // The body panel sits 5 pixels into the client area, below the title bar.
  const QRect nowMarker(1 + 5 + 15, 23 + 5 + 72, 36, 11);
  const QRect next(1 + 5 + 175, 23 + 5 + 72, 29, 11);
  QImage shot;
  QVERIFY2(e2e::waitUntil(
               [&] {
                 shot = xwindow::grab(area);
                 return countColour(shot.copy(nowMarker), QColor(0, 128, 0)) > 50 &&
                        countColour(shot.copy(next), QColor(128, 128, 128)) > 50;
               },
               15000),
           "the TERAZ and hh:mm markers did not appear");
  keepScreenshot(shot, QStringLiteral("window-programme.png"));
  // Titles are drawn beside both markers.
  const QImage title = shot.copy(1 + 5 + 55, 23 + 5 + 72, 112, 11);
  const QImage nextTitle = shot.copy(1 + 5 + 208, 23 + 5 + 72, 113, 11);
  QVERIFY(countColour(title, title.pixelColor(0, 0)) < title.width() * title.height());
  QVERIFY(countColour(nextTitle, nextTitle.pixelColor(0, 0)) < nextTitle.width() * nextTitle.height());
}

// The live programme starts in 40 s: with the default two minutes the
// reminder comes after the first download, with its sound; "&Tak" plays.
void ScheduleTest::liveReminderWithSoundAndTak() {
  SinkRecorder sink;
  QVERIFY(sink.ready());
  QVERIFY(serveSchedule({QStringLiteral("live"), QStringLiteral("40")}));
  QVERIFY(launch());
  QString reminder;
  QVERIFY2(e2e::waitUntil(
               [&] {
                 const QStringList found = e2e::windowsOf(m_app->pid(), kReminderTitle);
                 for (const QString& id : found)
                   if (xwindow::isViewable(id))
                     reminder = id;
                 return !reminder.isEmpty();
               },
               20000),
           "no reminder window");
  QVERIFY2(e2e::waitUntil([&] { return sink.loudest() > 200; }, 5000), "the reminder's sound was not heard");
  const QRect place = xwindow::geometry(reminder);
  keepScreenshot(xwindow::grab(place), QStringLiteral("reminder.png"));
  QVERIFY(place.width() == 381 && place.height() > 184);
  // "&Tak" sits 40 pixels above the window's bottom edge, 264 from its left.
  xwindow::click(place.topLeft() + QPoint(264 + 24, place.height() - 40 + 12));
  QVERIFY(e2e::waitUntil([&] { return !xwindow::isViewable(reminder); }, 5000));
  sink.mark();
  QVERIFY2(e2e::waitUntil(
               [&] {
                 sink.mark();
                 QTest::qWait(600);
                 return sink.loudest() > 200;
               },
               20000),
           "no sound after \"&Tak\"");
}

// A mark for six seconds from now: the balloon comes (balloons are off) and
// the station plays.
void ScheduleTest::scheduledStartWithItsBalloon() {
  QVERIFY(serveSchedule({QStringLiteral("version"), QStringLiteral("9.9")}));  // no reminders meanwhile
  QDateTime at = QDateTime::currentDateTime().addSecs(6);
  at = at.addMSecs(-at.time().msec());
  const QString key =
      QString::number(at.date().dayOfWeek() % 7) + u',' + at.toString(QStringLiteral("HH:mm:ss"));
  m_box->setSetting(QStringLiteral("RamowkaHarmonogram"), QStringLiteral("3,08:30:00|") + key);
  m_box->setSetting(QStringLiteral("PokazujDymki"), 0);
  e2e::NotifyLog log;
  SinkRecorder sink;
  QVERIFY(sink.ready());
  QVERIFY(launch());
  const auto started = [&] {
    for (const e2e::Notification& n : log.notifications())
      if (n.body == QStringLiteral("Uruchamiam zaplanowaną audycję"))
        return true;
    return false;
  };
  QVERIFY2(e2e::waitUntil(started, 20000), "no balloon at the marked moment");
  QVERIFY(QDateTime::currentDateTime() >= at);
  QVERIFY2(e2e::waitUntil(
               [&] {
                 sink.mark();
                 QTest::qWait(600);
                 return sink.loudest() > 200;
               },
               20000),
           "the station does not play");
  int balloons = 0;
  for (const e2e::Notification& n : log.notifications())
    balloons += n.body == QStringLiteral("Uruchamiam zaplanowaną audycję") ? 1 : 0;
  QCOMPARE(balloons, 1);
}

// "&Ramówka" by its letters in the tray menu: the window with today's line
// on air in red; Space ticks it and Enter stores it; choosing the command
// again while the window is open closes it without storing anything.
void ScheduleTest::scheduleWindowFromTheTrayMenu() {
  QVERIFY(serveSchedule({QStringLiteral("now")}));
  QVERIFY(launch());
  QString tray;
  QVERIFY(e2e::waitUntil([&] {
    tray = xwindow::trayIcon(m_app->pid());
    return !tray.isEmpty() && QFile::exists(m_box->tempDir() + QStringLiteral("/eterion_ramowka.xml"));
  }));
  const auto chooseRamowka = [&] {
    xwindow::click(xwindow::geometry(tray).center(), 3);
    if (!e2e::waitUntil([&] { return xwindow::popupCount(m_app->pid()) >= 1; }, 5000))
      return false;
    xwindow::key(QStringLiteral("d"));
    QTest::qWait(300);
    xwindow::key(QStringLiteral("r"));
    return true;
  };
  const QString title = QStringLiteral("Eterofon — Ramówka");
  QString window;
  const auto opened = [&] {
    window.clear();
    for (const QString& id : e2e::windowsOf(m_app->pid(), title))
      if (xwindow::isViewable(id))
        window = id;
    return !window.isEmpty();
  };
  // The command is enabled once the first download is read.
  QVERIFY(e2e::waitUntil([&] { return chooseRamowka() && e2e::waitUntil(opened, 2000); }, 20000));
  QTest::qWait(300);
  const QImage shot = xwindow::grab(xwindow::geometry(window));
  keepScreenshot(shot, QStringLiteral("schedule-window.png"));
  int red = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      red += c.red() > 200 && c.green() < 60 && c.blue() < 60 ? 1 : 0;
    }
  QVERIFY2(red > 200, "no red line on air");
  xwindow::key(QStringLiteral("space"));
  xwindow::key(QStringLiteral("Return"));
  QVERIFY(e2e::waitUntil([&] { return !opened(); }, 5000));
  const QString today = QString::number(QDate::currentDate().dayOfWeek() % 7) + u',';
  QVERIFY(
      e2e::waitUntil([&] { return m_box->setting(QStringLiteral("RamowkaHarmonogram")).startsWith(today); }));
  const QString stored = m_box->setting(QStringLiteral("RamowkaHarmonogram"));

  QVERIFY(chooseRamowka());
  QVERIFY(e2e::waitUntil(opened, 5000));
  xwindow::key(QStringLiteral("space"));  // unticks, and is never stored
  QVERIFY(chooseRamowka());
  QVERIFY(e2e::waitUntil([&] { return !opened(); }, 5000));
  QTest::qWait(300);
  QCOMPARE(m_box->setting(QStringLiteral("RamowkaHarmonogram")), stored);
}

QTEST_MAIN(ScheduleTest)
#include "tst_e2e_schedule.moc"
