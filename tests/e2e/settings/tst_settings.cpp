// The settings window as a person uses it: opened from the tray menu,
// driven with the keyboard, closed with Enter or Escape. What it does is
// checked where it lands: the autostart entry in the sandbox's XDG config
// (with desktop-file-validate), the settings file, and screenshots of the
// main window. Screenshots go to $ETEROFON_SCREENSHOT_DIR when set.

#include "e2e.h"
#include "xwindow.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

const QString kTitle = QStringLiteral("Eterofon — Ustawienia");

void keepScreenshot(const QImage& image, const QString& name) {
  const QString folder = qEnvironmentVariable("ETEROFON_SCREENSHOT_DIR");
  if (!folder.isEmpty()) {
    QDir().mkpath(folder);
    image.save(QDir(folder).filePath(name));
  }
}

// How many pixels of the two same-sized pictures differ.
int differingPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size())
    return a.width() * a.height();
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x)
      count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  }
  return count;
}

}  // namespace

class SettingsTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void init();
  void cleanup();
  void autostartSetAndRemoved();
  void hueChangeSeenAndUndone();
  void chosenSkinSurvivesRestart();

private:
  bool launch();
  bool openSettings();
  bool settingsClosed();
  bool showMainWindowApart();
  QImage mainWindowShot();
  QImage startPageBelowFirstRow();
  bool toggleAutostartBox();

  std::unique_ptr<e2e::Sandbox> m_box;
  std::unique_ptr<e2e::EterofonProcess> m_app;
  QString m_window;
  QString m_tray;
  QString m_settings;
};

void SettingsTest::init() {
  E2E_REQUIRE_DESKTOP();
  m_box = std::make_unique<e2e::Sandbox>();
}

void SettingsTest::cleanup() {
  if (m_app)
    m_app->terminate();
  m_app.reset();
  m_box.reset();
}

bool SettingsTest::launch() {
  m_app = std::make_unique<e2e::EterofonProcess>(*m_box);
  m_app->setEnv(QStringLiteral("ETEROFON_AUDIO_SINK"), QStringLiteral("null"));
  if (!m_app->start()) {
    qWarning("eterofon did not start: %s", qPrintable(m_app->errorOutput()));
    return false;
  }
  return e2e::waitUntil([this] {
    m_window = xwindow::mainWindow(m_app->pid());
    m_tray = xwindow::trayIcon(m_app->pid());
    return !m_window.isEmpty() && !m_tray.isEmpty();
  });
}

// "&Ustawienia..." from the tray menu, by its letter.
bool SettingsTest::openSettings() {
  xwindow::click(xwindow::geometry(m_tray).center(), 3);
  if (!e2e::waitUntil([this] { return xwindow::popupCount(m_app->pid()) == 1; }, 5000))
    return false;
  xwindow::key(QStringLiteral("u"));
  const bool shown = e2e::waitUntil(
      [this] {
        for (const QString& id : e2e::windowsOf(m_app->pid(), kTitle)) {
          if (e2e::isWindowVisible(id)) {
            m_settings = id;
            return true;
          }
        }
        return false;
      },
      10000);
  // Keys go to the window that has the focus.
  return shown && e2e::waitUntil(
                      [this] {
                        return e2e::run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")})
                                   .value_or(QString())
                                   .trimmed() == m_settings;
                      },
                      10000);
}

// Shows the main window and moves it to the top left, out of the settings
// window's corner.
bool SettingsTest::showMainWindowApart() {
  xwindow::click(xwindow::geometry(m_tray).center());
  if (!e2e::waitUntil([this] { return xwindow::isViewable(m_window); }, 5000))
    return false;
  const QRect window = xwindow::geometry(m_window);
  xwindow::drag(window.topLeft() + QPoint(60, 10), QPoint(80, 30));
  return e2e::waitUntil([this] { return xwindow::geometry(m_window).top() < 100; }, 5000);
}

bool SettingsTest::settingsClosed() {
  return e2e::waitUntil([this] { return !e2e::isWindowVisible(m_settings); }, 10000);
}

// The main window's title bar without its buttons: the skin's colours and
// nothing that moves.
QImage SettingsTest::mainWindowShot() {
  const QRect window = xwindow::geometry(m_window);
  return xwindow::grab(QRect(window.left() + 1, window.top() + 1, window.width() - 70, 20));
}

// The "Uruchamianie" page under its first box: the row that the box enables
// or disables, whose text turns from grey to black and back.
QImage SettingsTest::startPageBelowFirstRow() {
  const QRect window = xwindow::geometry(m_settings);
  return xwindow::grab(QRect(window.left() + 168, window.top() + 48 + 30, 361, 177 - 30));
}

// Alt+U clicks the box after showing it pressed for a moment; the toggle is
// seen in the row it enables, before anything else is pressed.
bool SettingsTest::toggleAutostartBox() {
  QImage before;
  // Painted and settled: two grabs alike.
  if (!e2e::waitUntil([&] {
        before = startPageBelowFirstRow();
        return before == startPageBelowFirstRow();
      }))
    return false;
  xwindow::key(QStringLiteral("alt+u"));
  return e2e::waitUntil([&] { return differingPixels(before, startPageBelowFirstRow()) > 50; }, 10000);
}

// Ticking the box and "OK" runs the tool: a valid entry that starts this
// executable with "/s"; reopening shows the box ticked, so unticking it
// and "OK" removes the entry again.
void SettingsTest::autostartSetAndRemoved() {
  m_box->setSetting(QStringLiteral("UstawieniaZakladka"), 2);  // Uruchamianie
  QVERIFY(launch());
  const QString entry = m_box->configHome() + QStringLiteral("/autostart/Eterofon.desktop");
  QVERIFY(!QFile::exists(entry));

  QVERIFY(openSettings());
  QVERIFY(toggleAutostartBox());
  keepScreenshot(xwindow::grab(xwindow::geometry(m_settings)), QStringLiteral("settings-autostart.png"));
  xwindow::key(QStringLiteral("Return"));
  QVERIFY(settingsClosed());
  QVERIFY2(e2e::waitUntil([&] { return QFile::exists(entry); }, 30000), qPrintable(m_app->errorOutput()));
  QFile file(entry);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  QVERIFY2(text.contains(QStringLiteral("Exec=") + e2e::eterofonPath() + QStringLiteral(" /s")) ||
               text.contains(QStringLiteral("Exec=\"") + e2e::eterofonPath()),
           qPrintable(text));
  const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
  if (validator.isEmpty())
    QWARN("desktop-file-validate is not installed; the entry is not validated");
  else
    QVERIFY(e2e::run(validator, {entry}).has_value());

  QVERIFY(openSettings());
  QVERIFY(toggleAutostartBox());
  xwindow::key(QStringLiteral("Return"));
  QVERIFY(settingsClosed());
  QVERIFY(e2e::waitUntil([&] { return !QFile::exists(entry); }, 30000));
}

// Moving the hue slider recolours the main window while the settings are
// open; choosing "&Ustawienia..." again closes it as "Anuluj" does, which
// brings the stored colours back and stores nothing.
void SettingsTest::hueChangeSeenAndUndone() {
  m_box->setSetting(QStringLiteral("Skora"), QStringLiteral("Ocean.qss"));
  m_box->setSetting(QStringLiteral("UstawieniaZakladka"), 4);  // Skóra
  QVERIFY(launch());
  QVERIFY(showMainWindowApart());
  const QImage before = mainWindowShot();
  keepScreenshot(before, QStringLiteral("settings-hue-before.png"));

  QVERIFY(openSettings());
  xwindow::key(QStringLiteral("alt+o"));  // "&Odcień:"
  xwindow::key(QStringLiteral("End"));
  keepScreenshot(xwindow::grab(xwindow::geometry(m_settings)), QStringLiteral("settings-window.png"));
  QImage turned;
  QVERIFY(e2e::waitUntil(
      [&] {
        turned = mainWindowShot();
        return differingPixels(before, turned) > 500;
      },
      5000));
  keepScreenshot(turned, QStringLiteral("settings-hue-turned.png"));

  // The tray menu's item again closes the window as "Anuluj" does.
  xwindow::click(xwindow::geometry(m_tray).center(), 3);
  QVERIFY(e2e::waitUntil([this] { return xwindow::popupCount(m_app->pid()) == 1; }, 5000));
  xwindow::key(QStringLiteral("u"));
  QVERIFY(settingsClosed());
  QImage after;
  QVERIFY(e2e::waitUntil(
      [&] {
        after = mainWindowShot();
        keepScreenshot(after, QStringLiteral("settings-hue-undone.png"));
        // The title bar's own state (active or not) may differ a little.
        return differingPixels(before, after) * 10 < differingPixels(before, turned);
      },
      5000));
  keepScreenshot(after, QStringLiteral("settings-hue-undone.png"));
  QCOMPARE(m_box->setting(QStringLiteral("SkoraOdcien")), QString());
}

// A skin chosen in the list and "OK" is stored and shown again after a
// restart.
void SettingsTest::chosenSkinSurvivesRestart() {
  m_box->setSetting(QStringLiteral("UstawieniaZakladka"), 4);  // Skóra
  QVERIFY(launch());
  QVERIFY(showMainWindowApart());
  const QImage builtIn = mainWindowShot();

  QVERIFY(openSettings());
  xwindow::key(QStringLiteral("alt+o"));
  xwindow::key(QStringLiteral("shift+Tab"));  // the list of skins
  xwindow::key(QStringLiteral("Down"));
  xwindow::key(QStringLiteral("Return"));
  QVERIFY(settingsClosed());
  // The values are stored after the window has gone.
  QString chosen;
  QVERIFY(e2e::waitUntil(
      [&] {
        chosen = m_box->setting(QStringLiteral("Skora"));
        return !chosen.isEmpty();
      },
      30000));
  QVERIFY2(chosen.endsWith(QStringLiteral(".qss")), qPrintable(chosen));

  QVERIFY(m_app->terminate());
  QVERIFY(launch());
  QVERIFY(showMainWindowApart());
  QImage restarted;
  QVERIFY(e2e::waitUntil(
      [&] {
        restarted = mainWindowShot();
        return differingPixels(builtIn, restarted) > 500;
      },
      5000));
  keepScreenshot(restarted, QStringLiteral("settings-skin-restarted.png"));
}

QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
