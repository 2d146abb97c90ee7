// The main window and its tray icon as a person uses them: clicks on the
// tray icon, the menu, Escape, the close button, dragging, the wheel, the
// always-on-top button, balloons going away, and what the window shows
// stopped and playing. Screenshots go to $ETEROFON_SCREENSHOT_DIR when set.

#include "e2e.h"
#include "xwindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <optional>

namespace {

// Pixels are compared with this exactly, without tolerance.
const QColor Amber(253, 217, 32);

// The places of the window's parts, from its top-left corner: a one-pixel
// frame, a 22-pixel title bar, then the 339 x 156 client area.
QPoint clientPoint(const QRect& window, int x, int y) {
  // For a window at 100,100 the client point 200,30 is at 301,153 on the screen.
  return window.topLeft() + QPoint(1 + x, 23 + y);
}
// Measured from the right edge, as the title bar's buttons keep their distance from it: in a
// window 341 pixels wide this is 326,12.
QPoint closeButton(const QRect& window) {
  return window.topLeft() + QPoint(window.width() - 15, 12);
}
QPoint onTopButton(const QRect& window) {
  return window.topLeft() + QPoint(window.width() - 43, 12);
}

// Both the variable and a real answer are needed. The -f option makes curl fail on an HTTP error
// status too. Tests that need sound call this and skip themselves without it.
bool stationRuns() {
  return !qEnvironmentVariable("ETEROFON_STATION_DIR").isEmpty() &&
         e2e::run(QStringLiteral("curl"),
                  {QStringLiteral("-sf"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                   QStringLiteral("http://127.0.0.1:%1/zefirada.pls")
                       .arg(qEnvironmentVariable("ETEROFON_STATION_PORT", QStringLiteral("18000")))})
             .has_value();
}

int countColour(const QImage& image, const QColor& colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // QColor compares exactly, alpha included, so pixels blended at the edge of a shape do not
      // count.
      count += image.pixelColor(x, y) == colour ? 1 : 0;
    }
  }
  return count;
}

void keepScreenshot(const QImage& image, const QString& name) {
  const QString folder = qEnvironmentVariable("ETEROFON_SCREENSHOT_DIR");
  if (!folder.isEmpty()) {
    QDir().mkpath(folder);
    image.save(QDir(folder).filePath(name));
  }
}

}  // namespace

// Each test gets a fresh sandbox from init() and calls launch() itself, so that it can write
// settings before the program starts. The window and tray ids are usable only after launch() has
// returned true.
class WindowTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void init();
  void cleanup();
  void trayClickShowsAfterItsDelayAndHides();
  void trayRightClickOpensTheMenu();
  void escapeAndTheCloseButtonHide();
  void escapeClosingTheTrayMenuKeepsTheWindow();
  void dragByTheBodyNotByTheSlider();
  void wheelMovesTheVolumeByFive();
  void alwaysOnTopSwitchedAndRestored();
  void trayDoubleClickTogglesPlaybackOnly();
  void trayMenuItemsReachTheirTargets();
  void balloonsGoAfterTheirTime_data();
  void balloonsGoAfterTheirTime();
  void stoppedAndPlaying();

private:
  bool launch();
  bool showWindow();
  bool pickFromTrayMenu(const QString& letter);
  QStringList opened() const;
  // Asks for the window's state afresh at each call, so it can be polled from waitUntil().
  bool hidden() const { return !xwindow::isViewable(m_window); }

  std::unique_ptr<e2e::Sandbox> m_box;
  std::unique_ptr<e2e::EterofonProcess> m_app;
  QString m_window;
  QString m_tray;
};

void WindowTest::init() {
  E2E_REQUIRE_DESKTOP();
  m_box = std::make_unique<e2e::Sandbox>();
}

void WindowTest::cleanup() {
  // Runs after failed and skipped tests as well, so there may be no program to end. The program
  // goes before the sandbox it was started in.
  if (m_app) {
    m_app->terminate();
  }
  m_app.reset();
  m_box.reset();
  xwindow::key(QStringLiteral("Escape"));
}

// Succeeds only when the program runs, its window and tray icon are found and the window is still
// hidden. A test may call it again after ending the program; the sandbox, and with it the
// settings, stays the same.
bool WindowTest::launch() {
  const QString port = qEnvironmentVariable("ETEROFON_STATION_PORT", QStringLiteral("18000"));
  // With port 18000 the address setting stays unwritten, so the program's own default is used.
  if (port != u"18000") {
    m_box->setSetting(QStringLiteral("UrlStrumien"),
                      QStringLiteral("http://127.0.0.1:%1/zefirada.pls").arg(port));
  }
  m_app = std::make_unique<e2e::EterofonProcess>(*m_box);
  m_app->setEnv(QStringLiteral("ETEROFON_AUDIO_SINK"), QStringLiteral("null"));
  // The desktop's opener is a stand-in that notes each address it is given.
  const QString bin = m_box->path() + QStringLiteral("/bin");
  QDir().mkpath(bin);
  QFile opener(bin + QStringLiteral("/xdg-open"));
  if (!opener.open(QIODevice::WriteOnly) ||
      opener.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >>\"$(dirname \"$0\")/opened.txt\"\n") < 0) {
    return false;
  }
  // The script must be written out and executable before the program starts; without the execute
  // bit the search through PATH would pass over it.
  opener.close();
  opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  m_app->setEnv(QStringLiteral("PATH"), bin + u':' + qEnvironmentVariable("PATH"));
  if (!m_app->start()) {
    qWarning("eterofon did not start: %s", qPrintable(m_app->errorOutput()));
    return false;
  }
  // The condition also stores both ids in the members, so the last poll leaves the values that the
  // tests use.
  const bool found = e2e::waitUntil([this] {
    m_window = xwindow::mainWindow(m_app->pid());
    m_tray = xwindow::trayIcon(m_app->pid());
    return !m_window.isEmpty() && !m_tray.isEmpty();
  });
  if (!found) {
    qWarning("window '%s', tray icon '%s'", qPrintable(m_window), qPrintable(m_tray));
  }
  return found && hidden();
}

// A tray click toggles the window, so this must be called while it is hidden. A test that clicks
// the icon again afterwards first waits 600 ms, or the two clicks could count as a double click.
bool WindowTest::showWindow() {
  xwindow::click(xwindow::geometry(m_tray).center());
  return e2e::waitUntil([this] { return !hidden(); }, 5000);
}

bool WindowTest::pickFromTrayMenu(const QString& letter) {
  // A click that lands while the window manager is still mapping the main
  // window can be lost before it reaches the tray icon: try it again.
  bool open = false;
  for (int attempt = 0; attempt < 3 && !open; ++attempt) {
    xwindow::click(xwindow::geometry(m_tray).center(), 3);
    open = e2e::waitUntil([this] { return xwindow::popupCount(m_app->pid()) == 1; }, 1500);
  }
  if (!open) {
    return false;
  }
  xwindow::key(letter);
  // Tells only that the menu has closed. What the chosen item does may follow later, so callers
  // wait for its effect themselves.
  return e2e::waitUntil([this] { return xwindow::popupCount(m_app->pid()) == 0; }, 5000);
}

QStringList WindowTest::opened() const {
  QFile file(m_box->path() + QStringLiteral("/bin/opened.txt"));
  // No file means that no address has been handed over yet.
  if (!file.open(QIODevice::ReadOnly)) {
    return {};
  }
  // Each address ends with a newline, so the empty piece after the last one is dropped and the
  // list's size is the number of addresses.
  return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

void WindowTest::trayClickShowsAfterItsDelayAndHides() {
  QVERIFY(launch());
  QElapsedTimer clock;
  clock.start();
  xwindow::click(xwindow::geometry(m_tray).center());
  QTest::qWait(250);
  // On a slow machine the wait of 250 ms can itself last past 500 ms, and then a visible window is
  // right. The clock is read after the window's state, so it cannot be too early for it.
  QVERIFY2(hidden() || clock.elapsed() >= 500, "shown before its 500 ms");
  QVERIFY(e2e::waitUntil([this] { return !hidden(); }, 5000));
  // The clock started before the click, so this time includes the click and the polling. The check
  // at 250 ms is the one that notices a window shown at once.
  QVERIFY(clock.elapsed() >= 500);

  QTest::qWait(600);  // not a double click
  xwindow::click(xwindow::geometry(m_tray).center());
  QVERIFY(e2e::waitUntil([this] { return hidden(); }, 5000));
  QVERIFY(m_app->isRunning());
}

void WindowTest::trayRightClickOpensTheMenu() {
  QVERIFY(launch());
  QCOMPARE(xwindow::popupCount(m_app->pid()), 0);
  xwindow::click(xwindow::geometry(m_tray).center(), 3);
  QVERIFY(e2e::waitUntil([this] { return xwindow::popupCount(m_app->pid()) == 1; }, 5000));
  // Longer than the 500 ms click delay, so a wrongly started show would have happened by now.
  QTest::qWait(700);
  QVERIFY(hidden());  // a right click neither shows nor hides
  xwindow::key(QStringLiteral("Escape"));
  QVERIFY(e2e::waitUntil([this] { return xwindow::popupCount(m_app->pid()) == 0; }, 5000));

  // "&Zakończ" by its letter: a real exit that saves.
  xwindow::click(xwindow::geometry(m_tray).center(), 3);
  QVERIFY(e2e::waitUntil([this] { return xwindow::popupCount(m_app->pid()) == 1; }, 5000));
  xwindow::key(QStringLiteral("z"));
  // The whole program is to end here, so the test waits for its exit and not for the menu to
  // close.
  QVERIFY(m_app->waitForExit(10000));
  QCOMPARE(m_app->exitCode(), 0);
  // Nothing was played and the test did not write this setting, so finding the value shows that
  // the exit saved it.
  QCOMPARE(m_box->setting(QStringLiteral("CzasSluchania")), QStringLiteral("0"));
}

void WindowTest::escapeAndTheCloseButtonHide() {
  QVERIFY(launch());
  xwindow::key(QStringLiteral("Escape"));  // hidden: nothing to do
  QVERIFY(showWindow());
  xwindow::key(QStringLiteral("Escape"));
  QVERIFY(e2e::waitUntil([this] { return hidden(); }, 5000));

  QTest::qWait(600);
  QVERIFY(showWindow());
  xwindow::click(closeButton(xwindow::geometry(m_window)));
  QVERIFY(e2e::waitUntil([this] { return hidden(); }, 5000));
  // An exit caused by the close button would need a moment to show.
  QTest::qWait(300);
  QVERIFY(m_app->isRunning());
}

// Escape that closes the open tray menu is the menu's; Escape in the about
// window closes it and hides the shown main window.
void WindowTest::escapeClosingTheTrayMenuKeepsTheWindow() {
  QVERIFY(launch());
  QVERIFY(showWindow());
  QTest::qWait(600);  // the next click is no double click
  xwindow::click(xwindow::geometry(m_tray).center(), 3);
  QVERIFY(e2e::waitUntil([this] { return xwindow::popupCount(m_app->pid()) == 1; }, 5000));
  xwindow::key(QStringLiteral("Escape"));
  QVERIFY(e2e::waitUntil([this] { return xwindow::popupCount(m_app->pid()) == 0; }, 5000));
  // A hide may come a little after the menu has closed, so the window is given time to vanish
  // before the check.
  QTest::qWait(500);
  QVERIFY(!hidden());

  // Looks for windows whose title ends in this word. At least one must be viewable, as a window
  // can exist without being shown.
  const auto about = [this] {
    const QStringList found = e2e::windowsOf(m_app->pid(), QStringLiteral("Informacje$"));
    return std::any_of(found.begin(), found.end(), [](const QString& id) { return xwindow::isViewable(id); });
  };
  QVERIFY(pickFromTrayMenu(QStringLiteral("n")));
  QVERIFY(e2e::waitUntil(about, 10000));
  QVERIFY(!hidden());
  xwindow::key(QStringLiteral("Escape"));
  QVERIFY(e2e::waitUntil([&] { return !about(); }, 5000));
  QVERIFY(e2e::waitUntil([this] { return hidden(); }, 5000));
  QVERIFY(m_app->isRunning());
}

void WindowTest::dragByTheBodyNotByTheSlider() {
  QVERIFY(launch());
  QVERIFY(showWindow());
  const QRect before = xwindow::geometry(m_window);
  // The eagle is a passive part of the black panel.
  const QPoint eagle = clientPoint(before, 5 + 28, 5 + 52);
  xwindow::drag(eagle, eagle - QPoint(200, 150));
  QVERIFY(e2e::waitUntil([&] { return xwindow::geometry(m_window).topLeft() != before.topLeft(); }, 5000));
  const QRect moved = xwindow::geometry(m_window);
  // The distance is the sum of the horizontal and vertical errors: 5 and 10 pixels off make 15 and
  // pass, 12 and 10 make 22 and fail.
  QVERIFY2((moved.topLeft() - (before.topLeft() - QPoint(200, 150))).manhattanLength() <= 20,
           qPrintable(QStringLiteral("moved to %1,%2").arg(moved.x()).arg(moved.y())));

  // Reckoned from the new position, since screen points taken before the move no longer lie on the
  // same parts.
  const QPoint slider = clientPoint(moved, 10 + 30, 118 + 14);
  // The drag goes well beyond a slip of the hand in both directions, so a window that followed it
  // could not stay at the same place.
  xwindow::drag(slider, slider + QPoint(100, 60));
  QTest::qWait(500);
  QCOMPARE(xwindow::geometry(m_window).topLeft(), moved.topLeft());
}

void WindowTest::wheelMovesTheVolumeByFive() {
  // Each wheel step is worth 5: two up from 50 give 60. Twelve more would give 120 and stop at
  // 100, three down give 85, and 25 down would pass zero and stop at 0. The settings are read
  // while the program runs, so each change has to be saved at once.
  m_box->setSetting(QStringLiteral("PoziomGlosnosci"), 50);
  QVERIFY(launch());
  QVERIFY(showWindow());
  const QRect window = xwindow::geometry(m_window);
  const QPoint panel = clientPoint(window, 200, 30);
  xwindow::wheel(panel, true, 2);
  QVERIFY(
      e2e::waitUntil([this] { return m_box->setting(QStringLiteral("PoziomGlosnosci")) == u"60"; }, 5000));
  xwindow::wheel(panel, true, 12);
  QVERIFY(
      e2e::waitUntil([this] { return m_box->setting(QStringLiteral("PoziomGlosnosci")) == u"100"; }, 5000));
  xwindow::wheel(clientPoint(window, 10 + 100, 118 + 14), false, 3);  // over the slider itself
  QVERIFY(
      e2e::waitUntil([this] { return m_box->setting(QStringLiteral("PoziomGlosnosci")) == u"85"; }, 5000));
  xwindow::wheel(panel, false, 25);
  QVERIFY(e2e::waitUntil([this] { return m_box->setting(QStringLiteral("PoziomGlosnosci")) == u"0"; }, 5000));
}

void WindowTest::alwaysOnTopSwitchedAndRestored() {
  QVERIFY(launch());
  QVERIFY(showWindow());
  const QString above = QStringLiteral("_NET_WM_STATE_ABOVE");
  QVERIFY(!xwindow::hasState(m_window, above));
  xwindow::click(onTopButton(xwindow::geometry(m_window)));
  QVERIFY(e2e::waitUntil([&] { return xwindow::hasState(m_window, above); }, 5000));
  xwindow::click(onTopButton(xwindow::geometry(m_window)));
  QVERIFY(e2e::waitUntil([&] { return !xwindow::hasState(m_window, above); }, 5000));
  // The third click leaves the state switched on, so that there is something to restore after the
  // restart.
  xwindow::click(onTopButton(xwindow::geometry(m_window)));
  QVERIFY(e2e::waitUntil([&] { return xwindow::hasState(m_window, above); }, 5000));
  // The setting is read after the program has ended, and the second launch() uses the same
  // sandbox.
  QVERIFY(m_app->terminate());
  QCOMPARE(m_box->setting(QStringLiteral("NaWierzchu")), QStringLiteral("1"));

  QVERIFY(launch());
  QVERIFY(showWindow());
  QVERIFY(e2e::waitUntil([&] { return xwindow::hasState(m_window, above); }, 5000));
}

void WindowTest::trayDoubleClickTogglesPlaybackOnly() {
  if (!stationRuns()) {
    QSKIP("needs the demo station (station/station.sh start)");
  }
  QVERIFY(launch());
  e2e::NotifyLog log;
  xwindow::click(xwindow::geometry(m_tray).center(), 1, 2);
  QVERIFY(log.waitForNotifications(1, 15000));
  // By now the 500 ms delay of a single click is over, so a window opened by either click of the
  // pair would be visible.
  QTest::qWait(800);
  QVERIFY(hidden());

  QTest::qWait(3000);
  log.mark();
  xwindow::click(xwindow::geometry(m_tray).center(), 1, 2);
  QVERIFY(e2e::waitUntil(
      [&] {
        // Other balloons may arrive around the stop, so all of them are searched and not just the
        // latest.
        for (const e2e::Notification& n : log.notifications()) {
          if (n.body == u"Zatrzymano odtwarzanie") {
            return true;
          }
        }
        return false;
      },
      10000));
  QTest::qWait(800);
  QVERIFY(hidden());
}

// The menu's items, each picked by its letter: the window shown and hidden,
// the chat page and the call address handed to the desktop, playback started
// and stopped. ("&Zakończ" and copying have tests of their own.)
void WindowTest::trayMenuItemsReachTheirTargets() {
  QVERIFY(launch());
  QVERIFY(pickFromTrayMenu(QStringLiteral("o")));
  QVERIFY(e2e::waitUntil([this] { return !hidden(); }, 5000));
  // The same letter now hides the window, so one menu item serves both ways.
  QVERIFY(pickFromTrayMenu(QStringLiteral("o")));
  QVERIFY(e2e::waitUntil([this] { return hidden(); }, 5000));

  QVERIFY(pickFromTrayMenu(QStringLiteral("c")));
  // The count is awaited before first() is used, as the list is empty until the opener has run.
  QVERIFY(e2e::waitUntil([this] { return opened().size() == 1; }, 5000));
  QCOMPARE(opened().first(), QStringLiteral(ETEROFON_CHAT_ADDRESS));
  QVERIFY(pickFromTrayMenu(QStringLiteral("s")));
  QVERIFY(e2e::waitUntil([this] { return opened().size() == 2; }, 5000));
  QCOMPARE(opened().last(), QStringLiteral(ETEROFON_CALL_ADDRESS));
  QVERIFY(hidden());

  // Everything above works without the station, so it has been checked even when the test ends as
  // skipped here.
  if (!stationRuns()) {
    QSKIP("playback from the menu needs the demo station (station/station.sh start)");
  }
  e2e::NotifyLog log;
  auto shown = [&](const QString& body) {
    return e2e::waitUntil([&] { return log.bodies().contains(body); }, 15000);
  };
  QVERIFY(pickFromTrayMenu(QStringLiteral("r")));
  QVERIFY(shown(QStringLiteral("Zefirada")));
  QVERIFY(pickFromTrayMenu(QStringLiteral("r")));
  QVERIFY(shown(QStringLiteral("Zatrzymano odtwarzanie")));
  QVERIFY(hidden());
}

void WindowTest::balloonsGoAfterTheirTime_data() {
  QTest::addColumn<int>("displayMs");
  QTest::addColumn<bool>("closed");
  // Both sides of the one second limit: 1000 ms is closed by the program, 900 ms is not.
  QTest::newRow("1 s") << 1000 << true;
  QTest::newRow("under a second: left to the desktop") << 900 << false;
}

// A stop's balloon is the simplest one to ask for: start, then stop. With a
// display time the program closes that very balloon, not before its time;
// without one it leaves it to the desktop.
void WindowTest::balloonsGoAfterTheirTime() {
  QFETCH(int, displayMs);
  QFETCH(bool, closed);
  if (!stationRuns()) {
    QSKIP("needs the demo station (station/station.sh start)");
  }
  // Written before launch(), so the program starts with this display time.
  m_box->setSetting(QStringLiteral("CzasWyswietlaniaPodpowiedzi"), displayMs);
  QVERIFY(launch());
  QVERIFY(showWindow());
  const QPoint button = clientPoint(xwindow::geometry(m_window), 294 + 20, 110 + 20);
  xwindow::click(button);
  // Gives playback time to start. The log is opened after this wait and before the second click,
  // so it is ready for the stop's balloon.
  QTest::qWait(4000);
  e2e::NotifyLog log;
  xwindow::click(button);
  e2e::Notification stop;
  QVERIFY(e2e::waitUntil(
      [&] {
        for (const e2e::Notification& n : log.notifications()) {
          // The id ties a later closing to this balloon. Zero is no valid notification id, so such
          // an entry is passed over.
          if (n.body == u"Zatrzymano odtwarzanie" && n.id != 0) {
            stop = n;
            return true;
          }
        }
        return false;
      },
      10000));
  // Empty until this very balloon has been closed; closings of other balloons do not count.
  auto closing = [&]() -> std::optional<e2e::Closing> {
    for (const e2e::Closing& c : log.closings()) {
      if (c.id == stop.id) {
        return c;
      }
    }
    return std::nullopt;
  };
  if (!closed) {
    // More than twice the 900 ms display time, so a program that closed the balloon itself would
    // have done it by now.
    QTest::qWait(2500);
    QVERIFY(!closing());
    return;
  }
  QVERIFY(e2e::waitUntil([&] { return closing().has_value(); }, 10000));
  const double shownFor = closing()->time - stop.time;
  // The times are in seconds. Dividing by 1000.0 keeps fractions, where whole-number division
  // would turn 900 ms into 0.
  QVERIFY2(shownFor >= displayMs / 1000.0, qPrintable(QString::number(shownFor)));
}

// Screenshots of the window stopped and playing; playing, the spectrum's
// amber bars move and the title scrolls.
void WindowTest::stoppedAndPlaying() {
  QVERIFY(launch());
  QVERIFY(showWindow());
  QTest::qWait(500);
  const QRect window = xwindow::geometry(m_window);
  const QImage stopped = xwindow::grab(window);
  // The client area of 339 x 156 plus the frame on both sides makes 341 wide; with the title bar
  // of 22 the height is 180. All pixel positions below rest on this size.
  QCOMPARE(stopped.size(), QSize(341, 180));
  keepScreenshot(stopped, QStringLiteral("window-stopped.png"));
  // Offsets into the picture add the same 1 and 23 as clientPoint(): this is client point 2,150,
  // in the grey background, and the next is just inside the black panel.
  QCOMPARE(stopped.pixelColor(1 + 2, 23 + 150), QColor(36, 36, 36));
  QCOMPARE(stopped.pixelColor(1 + 5 + 2, 23 + 5 + 2), QColor(Qt::black));
  // The spectrum's area begins at client point 15,15; stopped, it must hold no amber pixel at all.
  QCOMPARE(countColour(stopped.copy(1 + 15, 23 + 15, 308, 26), Amber), 0);

  if (!stationRuns()) {
    QSKIP("the playing half needs the demo station (station/station.sh start)");
  }
  xwindow::click(clientPoint(window, 294 + 20, 110 + 20));
  // Connecting and buffering take time, so up to 20 seconds are allowed for more than 50 amber
  // pixels to appear.
  QVERIFY(e2e::waitUntil(
      [&] {
        const QImage shot = xwindow::grab(window);
        return countColour(shot.copy(1 + 15, 23 + 15, 308, 26), Amber) > 50;
      },
      20000));
  // The liveliest of a few frames is kept as the picture of the playing window.
  const QRect spectrum(1 + 15, 23 + 15, 308, 26);
  QImage playing;
  for (int i = 0; i < 12; ++i) {
    QTest::qWait(150);
    const QImage shot = xwindow::grab(window);
    // The first frame is taken as it is; a later one replaces it only when it has more amber, so
    // with equal counts the earlier stays.
    if (playing.isNull() ||
        countColour(shot.copy(spectrum), Amber) > countColour(playing.copy(spectrum), Amber)) {
      playing = shot;
    }
  }
  // Grabbed after the loop, to be compared with the kept frame: both the bars and the title must
  // differ between the two.
  const QImage later = xwindow::grab(window);
  keepScreenshot(playing, QStringLiteral("window-playing.png"));
  const QRect title(1 + 5 + 52, 23 + 5 + 53, 262, 15);
  QVERIFY2(playing.copy(spectrum) != later.copy(spectrum), "the spectrum stands still");
  QVERIFY2(playing.copy(title) != later.copy(title), "the title does not scroll");
  const QImage status = playing.copy(1 + 5 + 52, 23 + 5 + 41, 50, 11);
  int green = 0;
  for (int y = 0; y < status.height(); ++y) {
    for (int x = 0; x < status.width(); ++x) {
      const QColor c = status.pixelColor(x, y);
      // Letter edges are blended with the background, so green is judged by limits and not by one
      // exact colour: 0,160,0 counts, while a grey 90,90,90 fails on its red.
      green += c.green() > 80 && c.red() < 60 && c.blue() < 60 ? 1 : 0;
    }
  }
  QVERIFY2(green > 10, "the status label is not green");
}

// No GUI application is needed here: the program under test is a process of its own, and QImage
// and QColor work without one.
QTEST_GUILESS_MAIN(WindowTest)
#include "tst_window.moc"
