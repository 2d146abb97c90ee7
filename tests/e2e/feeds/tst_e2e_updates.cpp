// The update end to end: the demo station offers the next version with the
// installer the build made, the program offers it ~10 s after start, "&Tak"
// downloads it with the gauge, the installer ends the old program (which
// saves) and starts the new one from a temporary prefix. A tampered
// installer, or one that cannot install, ends in the error question instead.

#include "e2e.h"
#include "xwindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <csignal>

namespace {

const QString kUpdateTitle = QStringLiteral("Nowa wersja odtwarzacza Eterofon");

bool offerUpdate(const QString& kind) {
  const QString station = qEnvironmentVariable("ETEROFON_SOURCE_DIR") + QStringLiteral("/station/station.sh");
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("ETEROFON_BUILD_DIR"),
             qEnvironmentVariable("ETEROFON_BIN_DIR") + QStringLiteral("/.."));
  p.setProcessEnvironment(env);
  p.start(station, {QStringLiteral("offer-update"), kind});
  return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString shownWindow(qint64 pid, const QString& title) {
  for (const QString& id : e2e::windowsOf(pid, title))
    if (e2e::isWindowVisible(id))
      return id;
  return {};
}

// Processes running the program at `path`.
QList<qint64> runningFrom(const QString& path) {
  QList<qint64> pids;
  const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
  for (const QString& entry : entries) {
    bool number = false;
    const qint64 pid = entry.toLongLong(&number);
    if (number && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == path)
      pids << pid;
  }
  return pids;
}

}  // namespace

class TestE2eUpdates : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void init() {
    E2E_REQUIRE_DESKTOP();
    if (qEnvironmentVariableIsEmpty("ETEROFON_STATION_DIR"))
      QSKIP("the demo station does not run (ETEROFON_STATION_DIR)");
  }

  // Other tests of the same run must not be offered an update.
  void cleanup() {
    if (e2e::desktopAvailable() && !qEnvironmentVariableIsEmpty("ETEROFON_STATION_DIR"))
      QVERIFY(offerUpdate(QStringLiteral("none")));
  }

  void signedInstallerReplacesTheProgram() {
    QVERIFY(offerUpdate(QStringLiteral("signed")));
    e2e::Sandbox box;
    const QString prefix = box.path() + QStringLiteral("/nowy");
    box.setSetting(QStringLiteral("AktualizacjaRss"), 0);
    e2e::EterofonProcess app(box);
    app.setEnv(QStringLiteral("ETEROFON_INSTALL_PREFIX"), prefix);
    app.setEnv(QStringLiteral("ETEROFON_AUDIO_SINK"), QStringLiteral("null"));
    QVERIFY(app.start());
    QString window;
    QVERIFY(
        e2e::waitUntil([&] { return !(window = shownWindow(app.pid(), kUpdateTitle)).isEmpty(); }, 30000));
    const QRect at = xwindow::geometry(window);
    xwindow::click(at.topLeft() + QPoint(312 + 24, 25 + 103 + 12));

    // The old program ends through its normal exit and saves; the new one
    // runs from the prefix.
    QVERIFY2(app.waitForExit(60000), qPrintable(app.errorOutput()));
    QCOMPARE(app.exitCode(), 0);
    QVERIFY(!box.setting(QStringLiteral("CzasSluchania")).isNull());
    const QString installed = prefix + QStringLiteral("/eterofon");
    QList<qint64> fresh;
    QVERIFY(e2e::waitUntil([&] { return !(fresh = runningFrom(installed)).isEmpty(); }, 20000));
    const auto version = e2e::run(QStringLiteral("readelf"), {QStringLiteral("-n"), installed});
    QVERIFY(version && version->contains(QStringLiteral("01 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00")));
    for (qint64 pid : fresh)
      ::kill(pid_t(pid), SIGTERM);
  }

  // A tampered installer, and a signed one that cannot install where the
  // program lives (a path through a file: not even root can write there):
  // the error question, and the program runs on.
  void refusedInstaller_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("tampered") << QStringLiteral("tampered") << QStringLiteral("nowy");
    QTest::newRow("cannot install") << QStringLiteral("signed") << QStringLiteral("plik/nowy");
  }
  void refusedInstaller() {
    QFETCH(QString, kind);
    QFETCH(QString, prefix);
    QVERIFY(offerUpdate(kind));
    e2e::Sandbox box;
    QFile file(box.path() + QStringLiteral("/plik"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    box.setSetting(QStringLiteral("AktualizacjaRss"), 0);
    e2e::EterofonProcess app(box);
    app.setEnv(QStringLiteral("ETEROFON_INSTALL_PREFIX"), box.path() + QLatin1Char('/') + prefix);
    app.setEnv(QStringLiteral("ETEROFON_AUDIO_SINK"), QStringLiteral("null"));
    QVERIFY(app.start());
    QString window;
    QVERIFY(
        e2e::waitUntil([&] { return !(window = shownWindow(app.pid(), kUpdateTitle)).isEmpty(); }, 30000));
    const QRect at = xwindow::geometry(window);
    xwindow::click(at.topLeft() + QPoint(312 + 24, 25 + 103 + 12));
    QVERIFY(e2e::waitUntil(
        [&] {
          return !shownWindow(
                      app.pid(),
                      QStringLiteral("Błąd podczas pobierania inforamcji o aktualizacjach programu Eterofon"))
                      .isEmpty();
        },
        60000));
    QVERIFY(app.isRunning());
    QVERIFY(!QFileInfo::exists(box.path() + QStringLiteral("/nowy/eterofon")));
    QVERIFY(app.terminate());
  }
};

QTEST_GUILESS_MAIN(TestE2eUpdates)
#include "tst_e2e_updates.moc"
