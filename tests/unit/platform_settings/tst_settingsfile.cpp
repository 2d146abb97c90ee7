// The settings file on disk: where it lives, atomic writes under a killed
// writer, and names spelled two ways by hand.

#include "platform/settings/settingsfile.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kBlockLength = 1000;
// At 100 characters each, these values bring the file to over 300,000 bytes. The count after each
// kill shows whether any of them was lost.
constexpr int kSmallValues = 3000;

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray contentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestSettingsFile : public QObject {
  Q_OBJECT

private:
  // QTest calls init() before each test function and data row; replacing the pointer deletes the
  // previous directory.
  std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
  void init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // QProcess passes this environment on, so the writer started below uses the same directory as
    // the test.
    qputenv("XDG_CONFIG_HOME", m_dir->path().toUtf8());
  }

  void location_data() {
    QTest::addColumn<QByteArray>("xdgConfigHome");
    QTest::addColumn<QString>("keyPath");
    QTest::addColumn<QString>("expected");
    QTest::newRow("default key") << QByteArray("/cfg") << "Eterofon"
                                 << "/cfg/Eterofon.conf";
    QTest::newRow("key with folders") << QByteArray("/cfg") << "Software\\Zefirada\\Eterofon"
                                      << "/cfg/Software/Zefirada/Eterofon.conf";
    // The ".." parts are dropped, not resolved, so the path stays below /cfg.
    QTest::newRow("no way out of the folder") << QByteArray("/cfg") << "..\\..\\etc\\Eterofon"
                                              << "/cfg/etc/Eterofon.conf";
    QTest::newRow("unset: home") << QByteArray() << "Eterofon" << QDir::homePath() + "/.config/Eterofon.conf";
    QTest::newRow("relative: ignored")
        << QByteArray("cfg") << "Eterofon" << QDir::homePath() + "/.config/Eterofon.conf";
  }

  void location() {
    QFETCH(QByteArray, xdgConfigHome);
    QFETCH(QString, keyPath);
    QFETCH(QString, expected);
    // Overrides the directory from init() for this row; init() sets it again before the next one.
    qputenv("XDG_CONFIG_HOME", xdgConfigHome);
    QCOMPARE(SettingsFile::pathForKey(keyPath), expected);
  }

  void handEditedSecondSpellingIsFoldedIntoOne() {
    const SettingsFile file(QStringLiteral("Eterofon"));
    QFile raw(file.path());
    QVERIFY(raw.open(QIODevice::WriteOnly));
    raw.write("[General]\nAktualizacjaRss=0\nAKTUALIZACJARSS=1\nInna=x\n");
    raw.close();
    QCOMPARE(file.read(QStringLiteral("AktualizacjaRss"))->toString(), QStringLiteral("0"));
    // A write in a third spelling must replace both earlier ones: one line is left, it answers to
    // any case, and the unrelated key survives.
    QVERIFY(file.write(QStringLiteral("aktualizacjarss"), QStringLiteral("5")));
    const QByteArray content = contentOf(file.path());
    QCOMPARE(content.toLower().count("aktualizacjarss="), 1);
    QCOMPARE(file.read(QStringLiteral("AKTUALIZACJARSS"))->toString(), QStringLiteral("5"));
    QCOMPARE(file.read(QStringLiteral("Inna"))->toString(), QStringLiteral("x"));
  }

  void killedWriterLeavesTheOldOrTheNewFile() {
    const QString keyPath = QStringLiteral("Eterofon");
    const QString path = SettingsFile::pathForKey(keyPath);
    QRandomGenerator random(18000);
    // The file is kept between kills. From the second pass on, "Runda" is already there when the
    // writer starts, so the kill may also land in its opening run of small values.
    for (int kill = 0; kill < 50; ++kill) {
      QProcess writer;
      writer.start(QStringLiteral(ETEROFON_SETTINGS_WRITER),
                   {keyPath, QString::number(kBlockLength), QString::number(kSmallValues)});
      QVERIFY(writer.waitForStarted());
      // Killed only once a first round is in the file.
      QTRY_VERIFY_WITH_TIMEOUT(SettingsFile(keyPath).read(QStringLiteral("Runda")).has_value(), 10000);
      QTest::qWait(static_cast<int>(random.bounded(5u, 40u)));
      writer.kill();
      QVERIFY(writer.waitForFinished());
      // A writer that stopped by itself after a failed write would return 1 and show as a normal
      // exit.
      QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

      const SettingsFile file(keyPath);
      // The writer stores "Blok" before "Runda", so once "Runda" has been seen the block must
      // exist.
      const std::optional<QVariant> block = file.read(QStringLiteral("Blok"));
      QVERIFY2(block.has_value(), qPrintable(QStringLiteral("after kill %1").arg(kill)));
      const QString text = block->toString();
      QCOMPARE(text.size(), kBlockLength);
      // Each round uses one letter, so a mix of two rounds would show a second letter here and a
      // cut one a shorter text.
      QCOMPARE(text.count(text.at(0)), kBlockLength);
      const QSettings settings(path, QSettings::IniFormat);
      QCOMPARE(settings.childKeys().filter(QStringLiteral("Wartosc")).size(), kSmallValues);
      QVERIFY(!QFile::exists(path + QStringLiteral(".broken")));
      // The dead writer's lock does not hold up the next write.
      QVERIFY(file.write(QStringLiteral("PoZabiciu"), QString::number(kill)));
    }
  }
};

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
