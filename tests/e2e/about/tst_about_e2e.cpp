// The about window as a person uses it: "/a" at start, the tray menu's
// "Informacje o programie" as a toggle, the pages, Escape and "Zakończ"
// while it is open. The animated title is checked on screen; the window's
// drawing thread ("drawing"), which draws the title's frames, is looked for
// among the program's threads.
// Screenshots go to $ETEROFON_SCREENSHOT_DIR when set.

#include "e2e.h"
#include "xwindow.h"

#include <QDir>
#include <QFile>

namespace {

// Places inside the about window's client area.
const QRect Panel(74 + 6, 40 + 2, 345, 150);
const QPoint HistoryButton(12 + 26, 84 + 30);
const QPoint AboutButton(12 + 26, 12 + 30);

QString aboutWindow(qint64 pid) {
  for (const QString& id : e2e::windowsOf(pid, QStringLiteral("Informacje$"))) {
    if (xwindow::isViewable(id) && xwindow::geometry(id).size() == QSize(444, 410))
      return id;
  }
  return {};
}

bool hasThread(qint64 pid, const QString& name) {
  const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
    if (comm.open(QIODevice::ReadOnly) && QString::fromUtf8(comm.readAll()).trimmed() == name)
      return true;
  }
  return false;
}

QImage grabPanel(const QString& window) {
  return xwindow::grab(Panel.translated(xwindow::geometry(window).topLeft()));
}

void keepScreenshot(const QImage& image, const QString& name) {
  const QString folder = qEnvironmentVariable("ETEROFON_SCREENSHOT_DIR");
  if (!folder.isEmpty()) {
    QDir().mkpath(folder);
    image.save(QDir(folder).filePath(name));
  }
}

// Pixels of one pure primary: the title's colour ramp.
int colouredPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      const int channels[] = {c.red(), c.green(), c.blue()};
      int lit = 0, dark = 0;
      for (int v : channels) {
        lit += v > 60;
        dark += v < 8;
      }
      count += lit == 1 && dark == 2 ? 1 : 0;
    }
  return count;
}

}  // namespace

class AboutE2eTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void init();
  void cleanup();
  void startWithAShowsTheAnimatedTitle();
  void trayItemToggles();
  void quitWhileOpenExitsCleanly();

private:
  bool launch();
  bool chooseFromTrayMenu(const QString& letter);
  bool waitForAbout();
  bool waitForAboutGone();

  std::unique_ptr<e2e::Sandbox> m_box;
  std::unique_ptr<e2e::EterofonProcess> m_app;
  QString m_about;
};

void AboutE2eTest::init() {
  E2E_REQUIRE_DESKTOP();
  m_box = std::make_unique<e2e::Sandbox>();
}

void AboutE2eTest::cleanup() {
  if (m_app)
    m_app->terminate();
  m_app.reset();
  m_box.reset();
}

bool AboutE2eTest::launch() {
  m_app = std::make_unique<e2e::EterofonProcess>(*m_box);
  m_app->setEnv(QStringLiteral("ETEROFON_AUDIO_SINK"), QStringLiteral("null"));
  return m_app->start() && e2e::waitUntil([this] { return !xwindow::trayIcon(m_app->pid()).isEmpty(); });
}

bool AboutE2eTest::chooseFromTrayMenu(const QString& letter) {
  // A click that lands while the window manager is still mapping a window
  // can be lost before it reaches the tray icon: try it again.
  bool open = false;
  for (int attempt = 0; attempt < 3 && !open; ++attempt) {
    xwindow::click(xwindow::geometry(xwindow::trayIcon(m_app->pid())).center(), 3);
    open = e2e::waitUntil([this] { return xwindow::popupCount(m_app->pid()) == 1; }, 1500);
  }
  if (!open)
    return false;
  xwindow::key(letter);
  return true;
}

bool AboutE2eTest::waitForAbout() {
  return e2e::waitUntil([this] {
    m_about = aboutWindow(m_app->pid());
    return !m_about.isEmpty();
  });
}

bool AboutE2eTest::waitForAboutGone() {
  return e2e::waitUntil([this] { return aboutWindow(m_app->pid()).isEmpty(); });
}

void AboutE2eTest::startWithAShowsTheAnimatedTitle() {
  m_box->setSetting(QStringLiteral("CzasSluchania"), 3725);
  m_app = std::make_unique<e2e::EterofonProcess>(*m_box);
  m_app->setEnv(QStringLiteral("ETEROFON_AUDIO_SINK"), QStringLiteral("null"));
  QVERIFY(m_app->startDetached({QStringLiteral("/a")}));
  QVERIFY(waitForAbout());
  QCOMPARE(e2e::windowTitle(m_about), QStringLiteral("Eterofon — Informacje"));
  QVERIFY(e2e::waitUntil([this] { return hasThread(m_app->pid(), QStringLiteral("drawing")); }));

  // The title moves: two pictures of the panel differ, both in colour.
  const QImage first = grabPanel(m_about);
  QImage later;
  QVERIFY(e2e::waitUntil([&] {
    later = grabPanel(m_about);
    return later != first && colouredPixels(later) > 100;
  }));
  keepScreenshot(xwindow::grab(xwindow::geometry(m_about)), QStringLiteral("about.png"));

  // On the history page the panel's place stands still.
  xwindow::click(xwindow::geometry(m_about).topLeft() + HistoryButton);
  QImage history;
  QVERIFY(e2e::waitUntil([&] {
    history = grabPanel(m_about);
    return colouredPixels(history) < 50;
  }));
  QTest::qWait(400);  // several frame periods
  QCOMPARE(grabPanel(m_about), history);
  keepScreenshot(xwindow::grab(xwindow::geometry(m_about)), QStringLiteral("about-history.png"));

  xwindow::click(xwindow::geometry(m_about).topLeft() + AboutButton);
  QVERIFY(e2e::waitUntil([&] { return colouredPixels(grabPanel(m_about)) > 100; }));

  // Escape closes it and its drawing thread; start-up then goes on to the tray.
  xwindow::key(QStringLiteral("Escape"));
  QVERIFY(waitForAboutGone());
  QVERIFY(e2e::waitUntil([this] { return !hasThread(m_app->pid(), QStringLiteral("drawing")); }));
  QVERIFY(e2e::waitUntil([this] { return !xwindow::trayIcon(m_app->pid()).isEmpty(); }));
  QVERIFY(m_app->isRunning());
}

void AboutE2eTest::trayItemToggles() {
  QVERIFY(launch());
  QVERIFY(!hasThread(m_app->pid(), QStringLiteral("drawing")));
  QVERIFY(chooseFromTrayMenu(QStringLiteral("n")));
  QVERIFY(waitForAbout());
  QVERIFY(e2e::waitUntil([this] { return hasThread(m_app->pid(), QStringLiteral("drawing")); }));

  QVERIFY(chooseFromTrayMenu(QStringLiteral("n")));
  QVERIFY(waitForAboutGone());
  QVERIFY(e2e::waitUntil([this] { return !hasThread(m_app->pid(), QStringLiteral("drawing")); }));

  // And it opens again.
  QVERIFY(chooseFromTrayMenu(QStringLiteral("n")));
  QVERIFY(waitForAbout());
  xwindow::key(QStringLiteral("Escape"));
  QVERIFY(waitForAboutGone());
  QVERIFY(m_app->isRunning());
}

void AboutE2eTest::quitWhileOpenExitsCleanly() {
  m_box->setSetting(QStringLiteral("CzasSluchania"), 42);
  QVERIFY(launch());
  QVERIFY(chooseFromTrayMenu(QStringLiteral("n")));
  QVERIFY(waitForAbout());
  QVERIFY(chooseFromTrayMenu(QStringLiteral("z")));
  QVERIFY(m_app->waitForExit(10000));
  QCOMPARE(m_app->exitStatus(), QProcess::NormalExit);
  QCOMPARE(m_app->exitCode(), 0);
  QCOMPARE(m_box->setting(QStringLiteral("CzasSluchania")), QStringLiteral("42"));
}

QTEST_MAIN(AboutE2eTest)
#include "tst_about_e2e.moc"
