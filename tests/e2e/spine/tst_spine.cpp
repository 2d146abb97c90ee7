// The program's start and end, driven from outside: one copy per user, the
// launch counter, what a real exit saves, the audio engine's version check
// and the hot key that cannot be had.

#include "core/parametry.h"
#include "e2e.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <csignal>

namespace {

const QString kHotKeyRefused = QStringLiteral("Nie można zarezerwować gorącego klawisza (Ctrl+Alt+F12)");

// Where the window goes by default: 30 pixels in from the lower right corner
// of the work area. The window is its 339 x 156 client area with the skin's
// one-pixel frame and 22-pixel title bar: 341 x 180.
QString defaultPosition() {
  const QString workArea =
      e2e::run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")})
          .value_or(QString());
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(workArea);
  if (!m.hasMatch())
    return {};
  const int right = m.captured(1).toInt() + m.captured(3).toInt();
  const int bottom = m.captured(2).toInt() + m.captured(4).toInt();
  return QStringLiteral("%1|%2").arg(right - 341 - 30).arg(bottom - 180 - 30);
}

// Turns the X server's own keys (virtual-terminal switching) on for its
// lifetime, then puts the keyboard options back as they were.
class ServerKeysOn {
public:
  ServerKeysOn() {
    const QString query =
        e2e::run(QStringLiteral("setxkbmap"), {QStringLiteral("-query")}).value_or(QString());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("options:\\s*(\\S*)")).match(query);
    m_saved = m.hasMatch() ? m.captured(1) : QString();
    m_ok = set(QString());
  }
  ~ServerKeysOn() { set(m_saved); }
  bool isOn() const { return m_ok; }

private:
  static bool set(const QString& options) {
    QStringList args{QStringLiteral("-option"), QString()};
    if (!options.isEmpty())
      args << QStringLiteral("-option") << options;
    return e2e::run(QStringLiteral("setxkbmap"), args).has_value();
  }

  QString m_saved;
  bool m_ok = false;
};

}  // namespace

class SpineTest : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void init() { E2E_REQUIRE_DESKTOP(); }

  void secondCopyEndsAtOnce() {
    e2e::Sandbox box;
    e2e::EterofonProcess first(box);
    QVERIFY(first.start());
    QVERIFY(
        e2e::waitUntil([&] { return box.setting(QStringLiteral("IloscUruchomien")) == QLatin1String("1"); }));
    // It starts hidden: only the tray shows it.
    QVERIFY(!e2e::isWindowVisible(first.mainWindow()));

    e2e::EterofonProcess second(box);
    QVERIFY(second.startDetached());
    QVERIFY(second.waitForExit(5000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(second.errorOutput(), QString());

    QVERIFY(first.isRunning());
    QVERIFY(!first.mainWindow().isEmpty());
    QCOMPARE(box.setting(QStringLiteral("IloscUruchomien")), QStringLiteral("1"));
    QVERIFY(first.terminate());
    QCOMPARE(first.exitCode(), 0);

    e2e::EterofonProcess third(box);
    QVERIFY(third.start());
    QVERIFY(
        e2e::waitUntil([&] { return box.setting(QStringLiteral("IloscUruchomien")) == QLatin1String("2"); }));
    QVERIFY(third.terminate());
  }

  void killedCopyDoesNotBlockTheNext() {
    e2e::Sandbox box;
    e2e::EterofonProcess first(box);
    QVERIFY(first.start());
    first.kill();
    e2e::EterofonProcess next(box);
    QVERIFY(next.start());
    QVERIFY(
        e2e::waitUntil([&] { return box.setting(QStringLiteral("IloscUruchomien")) == QLatin1String("2"); }));
    QVERIFY(next.terminate());
  }

  void terminationSaves_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("remembered");
    QTest::newRow("SIGTERM, default place") << int(SIGTERM) << false;
    QTest::newRow("SIGTERM, remembered place") << int(SIGTERM) << true;
    QTest::newRow("SIGHUP") << int(SIGHUP) << true;
  }

  void terminationSaves() {
    QFETCH(int, signalNumber);
    QFETCH(bool, remembered);
    e2e::Sandbox box;
    box.setSetting(QStringLiteral("CzasSluchania"), 3661);
    box.setSetting(QStringLiteral("NaWierzchu"), 1);
    if (remembered) {
      box.setSetting(QStringLiteral("ZapamietujPozycje"), 1);
      box.setSetting(QStringLiteral("PozycjaOknaGlownego"), QStringLiteral("100|200"));
    }
    e2e::EterofonProcess app(box);
    QVERIFY(app.start());
    QVERIFY(
        e2e::waitUntil([&] { return box.setting(QStringLiteral("IloscUruchomien")) == QLatin1String("1"); }));
    // Written only by a real exit.
    box.setSetting(QStringLiteral("CzasSluchania"), QStringLiteral("stale"));
    box.setSetting(QStringLiteral("PozycjaOknaGlownego"), QStringLiteral("stale"));
    box.setSetting(QStringLiteral("NaWierzchu"), QStringLiteral("stale"));

    ::kill(static_cast<pid_t>(app.pid()), signalNumber);
    QVERIFY(app.waitForExit());
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
    QCOMPARE(box.setting(QStringLiteral("CzasSluchania")), QStringLiteral("3661"));
    QCOMPARE(box.setting(QStringLiteral("PozycjaOknaGlownego")),
             remembered ? QStringLiteral("100|200") : defaultPosition());
    QCOMPARE(box.setting(QStringLiteral("NaWierzchu")), QStringLiteral("1"));
  }

  // The wrong engine: the message box, then the end, and no setting changed,
  // whether the box is answered or the program is asked to end meanwhile.
  void wrongAudioEngineEndsAfterMessage_data() {
    QTest::addColumn<bool>("answered");
    QTest::newRow("Return pressed") << true;
    QTest::newRow("SIGTERM meanwhile") << false;
  }

  void wrongAudioEngineEndsAfterMessage() {
    QFETCH(bool, answered);
    e2e::Sandbox box;
    e2e::EterofonProcess app(box);
    app.setEnv(QStringLiteral("ETEROFON_TEST_AUDIO_VERSION"), QStringLiteral("0x02030000"));
    QVERIFY(app.startDetached());
    QString message;
    QVERIFY(e2e::waitUntil([&] {
      const QStringList w = e2e::windowsOf(app.pid(), QStringLiteral("krytyczny$"));
      message = w.isEmpty() ? QString() : w.first();
      return !message.isEmpty() && e2e::isWindowVisible(message);
    }));
    QCOMPARE(e2e::windowTitle(message), QStringLiteral("Eterofon — błąd krytyczny"));
    QTest::qWait(300);
    QVERIFY(app.isRunning());
    if (answered) {
      QVERIFY(e2e::run(QStringLiteral("xdotool"),
                       {QStringLiteral("windowactivate"), QStringLiteral("--sync"), message}));
      QVERIFY(e2e::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}));
    } else {
      ::kill(static_cast<pid_t>(app.pid()), SIGTERM);
    }
    QVERIFY(app.waitForExit());
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 1);
    QVERIFY(!QFile::exists(box.settingsFile()));
  }

  // With the server's keys on, Ctrl+Alt+F12 switches virtual terminals and
  // never reaches the program: the user is told so.
  void hotKeySwallowedByServerIsReported() {
    e2e::Sandbox box;
    e2e::NotifyLog log;
    e2e::EterofonProcess app(box);
    {
      const ServerKeysOn serverKeys;
      QVERIFY(serverKeys.isOn());
      QVERIFY(app.start());
      QVERIFY(e2e::waitUntil(
          [&] { return box.setting(QStringLiteral("IloscUruchomien")) == QLatin1String("1"); }));
    }
    // Until the tray icon shows balloons they go to standard error.
    const bool told = e2e::waitUntil(
        [&] {
          if (app.errorOutput().contains(kHotKeyRefused))
            return true;
          return log.bodies().contains(kHotKeyRefused);
        },
        5000);
    QVERIFY(told);
    QVERIFY(app.isRunning());
    QVERIFY(app.terminate());
  }

  // An installer left in the temporary folder by an update is removed at the
  // next start; anything else there stays.
  void leftoverInstallerIsDeleted() {
    decodeConstantTexts();
    e2e::Sandbox box;
    const QString installer = QDir(box.tempDir()).filePath(constants().PlikInstalatora);
    const QString other = QDir(box.tempDir()).filePath(QStringLiteral("eterion_ramowka.xml"));
    for (const QString& path : {installer, other}) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("#!/bin/sh\n");
    }
    e2e::EterofonProcess app(box);
    QVERIFY(app.start());
    QVERIFY(!QFile::exists(installer));
    QVERIFY(QFile::exists(other));
    QVERIFY(app.terminate());
  }

  void hotKeyFreeIsNotReported() {
    e2e::Sandbox box;
    e2e::EterofonProcess app(box);
    QVERIFY(app.start());
    QVERIFY(
        e2e::waitUntil([&] { return box.setting(QStringLiteral("IloscUruchomien")) == QLatin1String("1"); }));
    QVERIFY(app.terminate());
    QVERIFY(!app.errorOutput().contains(kHotKeyRefused));
  }
};

QTEST_GUILESS_MAIN(SpineTest)
#include "tst_spine.moc"
