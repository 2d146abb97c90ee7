// The autostart entry: Exec= quoting both ways, and the eterionadmin tool
// writing and removing a real entry in a sandboxed XDG config folder, checked
// by desktop-file-validate when it is installed.

#include "platform/autostart/desktopentry.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Checks the autostart functions directly and through the tool that uses the same entry. The
// quoting tests turn a command into an Exec= value and a whole entry and read both back; the tool
// tests run ETERIONADMIN as a child process and look at its result with entryRuns. Before each
// test row init points XDG_CONFIG_HOME at a new folder. The child inherits that variable, so both
// sides work on the same file and no row sees what another left behind.
const QString kName = QStringLiteral("Eterofon");

// Returns the tool's exit code, or -1 when it did not start, crashed or ran past 30 seconds. The
// tests expect 0 or 2, so -1 fails them all.
int runTool(const QStringList& arguments) {
  QProcess tool;
  tool.start(QStringLiteral(ETERIONADMIN), arguments);
  if (!tool.waitForFinished(30000))
    return -1;
  return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

}  // namespace

class AutostartTest : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void init() {
    // The assignment also deletes the folder of the row before, with its contents.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->path()));
  }

  void quoting_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << "/opt/eterofon/eterofon"
                           << "/opt/eterofon/eterofon /s";
    QTest::newRow("blank") << "/home/ala/Moje programy/eterofon"
                           << "\"/home/ala/Moje programy/eterofon\" /s";
    // Two layers of escaping apply. Quoting turns the inner quote into a backslash and a quote,
    // then the string rules of the file double that backslash, so two backslashes stand before the
    // quote.
    QTest::newRow("quote") << "/tmp/a\"b/eterofon"
                           << "\"/tmp/a\\\\\"b/eterofon\" /s";
    QTest::newRow("dollar") << "/tmp/$HOME/eterofon"
                            << "\"/tmp/\\\\$HOME/eterofon\" /s";
    // One backslash becomes two by quoting and four by the string rules.
    QTest::newRow("backslash") << "/tmp/a\\b/eterofon"
                               << "\"/tmp/a\\\\\\\\b/eterofon\" /s";
    // A percent sign starts a field code, so a literal one is doubled. That alone needs no quotes.
    QTest::newRow("percent") << "/tmp/100%/eterofon"
                             << "/tmp/100%%/eterofon /s";
    QTest::newRow("backtick, semicolon") << "/tmp/a`b;c/eterofon"
                                         << "\"/tmp/a\\\\`b;c/eterofon\" /s";
    QTest::newRow("apostrophe") << "/tmp/Ala's/eterofon"
                                << "\"/tmp/Ala's/eterofon\" /s";
    // The line break is written as a backslash and n, with a single backslash, because only the
    // string layer escapes it. The value stays on one line.
    QTest::newRow("newline") << "/tmp/a\nb/eterofon"
                             << "\"/tmp/a\\nb/eterofon\" /s";
    QTest::newRow("polish") << "/home/żółw/eterofon"
                            << "/home/żółw/eterofon /s";
    // White space outside ASCII calls for quotes too, while the Polish letters above do not.
    QTest::newRow("no-break space first") << "\u00a0/opt/eterofon"
                                          << "\"\u00a0/opt/eterofon\" /s";
  }

  // Each path gives the Exec= value the Desktop Entry rules ask for, and
  // reading that value back gives the path again.
  void quoting() {
    QFETCH(QString, path);
    QFETCH(QString, exec);
    const QStringList command{path, QStringLiteral("/s")};
    QCOMPARE(autostart::execValue(command), exec);
    // The result is optional, which keeps a value that cannot be parsed apart from an empty
    // command.
    QCOMPARE(autostart::execArguments(exec), std::optional<QStringList>(command));
    QCOMPARE(autostart::entryCommand(autostart::entryText(QStringLiteral("Eterofon"), command)),
             std::optional<QStringList>(command));
  }

  void malformedExec_data() {
    QTest::addColumn<QString>("exec");
    QTest::newRow("open quote") << "\"/opt/eterofon /s";
    QTest::newRow("dangling escape") << "/opt/eterofon\\";
    QTest::newRow("bad escape in quotes") << "\"/opt/\\eterofon\" /s";
    QTest::newRow("field code") << "/opt/eterofon %f";
  }

  void malformedExec() {
    QFETCH(QString, exec);
    // One bad part voids the whole value; a partly read argument list would not pass.
    QCOMPARE(autostart::execArguments(exec), std::nullopt);
  }

  // The tool's contract: after /ustawStart the entry runs that path with /s
  // and is a valid Desktop Entry; after /usunStart it is gone.
  void toolSetsAndRemoves_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "/opt/eterofon/eterofon";
    // One path that needs quotes, both layers of escaping and a doubled percent sign together.
    QTest::newRow("specials") << "/home/ala/Moje \"programy\" $x \\ 50%/eterofon";
  }

  void toolSetsAndRemoves() {
    QFETCH(QString, path);
    const QStringList command{path, QStringLiteral("/s")};
    // The folder is new, so an entry found later must come from the tool.
    QVERIFY(!autostart::entryRuns(kName, command));
    QCOMPARE(runTool({QStringLiteral("/ustawStart"), path}), 0);
    QVERIFY(autostart::entryRuns(kName, command));
    // The whole command is compared: a missing /s or one extra letter in the path is no match.
    QVERIFY(!autostart::entryRuns(kName, {path}));
    QVERIFY(!autostart::entryRuns(kName, {path + QStringLiteral("x"), QStringLiteral("/s")}));

    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (!validator.isEmpty()) {
      QProcess validate;
      // The validator's messages may go to either stream; merged, they all reach readAll and the
      // failure text.
      validate.setProcessChannelMode(QProcess::MergedChannels);
      validate.start(validator, {autostart::entryPath(kName)});
      QVERIFY(validate.waitForFinished(30000));
      QVERIFY2(validate.exitCode() == 0, validate.readAll().constData());
    }

    QCOMPARE(runTool({QStringLiteral("/usunStart")}), 0);
    QVERIFY(!QFile::exists(autostart::entryPath(kName)));
    QVERIFY(!autostart::entryRuns(kName, command));
    // Removing an entry that is not there is no failure.
    QCOMPARE(runTool({QStringLiteral("/usunStart")}), 0);
  }

  void toolRefusesWrongArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList{};
    QTest::newRow("no path") << QStringList{"/ustawStart"};
    QTest::newRow("relative path") << QStringList{"/ustawStart", "eterofon"};
    QTest::newRow("unknown") << QStringList{"/cos"};
  }

  void toolRefusesWrongArguments() {
    QFETCH(QStringList, arguments);
    QCOMPARE(runTool(arguments), 2);
    // A refused call must leave no file, besides exiting with 2.
    QVERIFY(!QFile::exists(autostart::entryPath(kName)));
  }

  // A hidden entry, or one whose Exec= was changed by hand, is not ours.
  void foreignEntries() {
    const QStringList command{QStringLiteral("/opt/eterofon/eterofon"), QStringLiteral("/s")};
    // writeEntry answers with a text, and an empty one means success.
    QVERIFY(autostart::writeEntry(kName, command).isEmpty());
    QFile file(autostart::entryPath(kName));
    QVERIFY(file.open(QIODevice::Append));
    file.write("Hidden=true\n");
    file.close();
    QVERIFY(!autostart::entryRuns(kName, command));
    // Here the expected command stands only in another group, while the main group lacks /s. Only
    // Exec= under [Desktop Entry] may count.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(
        "[Desktop Entry]\nType=Application\nName=Eterofon\nExec=/opt/eterofon/eterofon\n"
        "[Other]\nExec=/opt/eterofon/eterofon /s\n");
    file.close();
    QVERIFY(!autostart::entryRuns(kName, command));
  }

private:
  std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(AutostartTest)
#include "tst_autostart.moc"
