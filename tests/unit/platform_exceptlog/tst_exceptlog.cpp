// The exception log, seen from outside: a helper program throws, catches
// and crashes; its records are read back from its log file and its
// standard error.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <unistd.h>
#include <csignal>

namespace {

// One record split into its parts; `error` says what is malformed.
struct Record {
  // The record as it stood in the log, without the empty line that ends it.
  QString text;
  QString classLine;   // empty when the record has none
  // For a C++ exception this is 0; for a signal it is the number and the name, as in 6 (SIGABRT).
  QString code;        // the "Exception code: " line's value
  QStringList fields;  // raw fields after the code
  QString location;
  QStringList stack;  // the descriptions, in order
  QString error;
};

// Checks the shape alone: digits in the right places pass even if they make no real date.
const QRegularExpression kTimeLine(QStringLiteral("^\\[\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\]$"));
// A module name with a hexadecimal offset, some text in the middle, and an address of exactly 16
// lower-case digits at the end.
const QRegularExpression kDescription(QStringLiteral("^\\S+\\+0x[0-9a-f]+ .+ Find error: [0-9a-f]{16}$"));

// Walks the lines once, in their fixed order, with i as the shared position. The first fault found
// is the one kept in error, and parsing goes on after it, so the later parts may be filled with
// misplaced text. Use the other fields only when error is empty.
Record parseRecord(const QString& text) {
  Record r;
  r.text = text;
  const QStringList lines = text.split(QLatin1Char('\n'));
  int i = 0;
  // Past the last line this gives an empty string, so a record cut short fails the next check
  // instead of reading out of range.
  auto next = [&] { return i < lines.size() ? lines[i++] : QString(); };
  if (!kTimeLine.match(next()).hasMatch())
    r.error = QStringLiteral("time line");
  else if (next() != QLatin1String("New exception:"))
    r.error = QStringLiteral("heading");
  QString line = next();
  // The class line is optional. When it is there, one more line is taken so that line holds the
  // code line in both cases.
  if (line.startsWith(QLatin1String("C++ exception, type "))) {
    r.classLine = line;
    line = next();
  }
  if (!line.startsWith(QLatin1String("Exception code: ")) && r.error.isEmpty())
    r.error = QStringLiteral("code line: ") + line;
  // 16 is the length of the "Exception code: " prefix, so what remains is the value.
  r.code = line.mid(16);
  while (i < lines.size() && (lines[i].startsWith(QLatin1String("Signal code: ")) ||
                              lines[i].startsWith(QLatin1String("Fault address: "))))
    r.fields << lines[i++];
  r.location = next();
  if (!kDescription.match(r.location).hasMatch() && r.error.isEmpty())
    r.error = QStringLiteral("location: ") + r.location;
  for (; i < lines.size(); ++i) {
    // The expected number comes from the frames collected so far. The numbering must therefore
    // start at 0 and have no gaps: after two frames only "call stack - 2 : " is accepted.
    const QString prefix = QStringLiteral("call stack - %1 : ").arg(r.stack.size());
    const QString description = lines[i].mid(prefix.size());
    if (!lines[i].startsWith(prefix) || !kDescription.match(description).hasMatch()) {
      if (r.error.isEmpty())
        r.error = QStringLiteral("stack line: ") + lines[i];
      break;
    }
    r.stack << description;
  }
  if (r.stack.isEmpty() && r.error.isEmpty())
    r.error = QStringLiteral("no call stack");
  return r;
}

// Every record ends with an empty line.
QList<Record> parseLog(const QString& text, QString* error) {
  // The error text is not cleared here, so the caller passes an empty string. A fault already
  // noted is not overwritten by a later record.
  QList<Record> records;
  if (!text.isEmpty() && !text.endsWith(QLatin1String("\n\n")))
    *error = QStringLiteral("log does not end with an empty line");
  // The separators disappear in the split, so a chunk has no line break at its end. An exception
  // message containing an empty line would be cut into two chunks.
  const QStringList chunks = text.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
  for (const QString& chunk : chunks) {
    records << parseRecord(chunk);
    if (!records.last().error.isEmpty() && error->isEmpty())
      *error = records.last().error + QStringLiteral("\nin record:\n") + chunk;
  }
  return records;
}

QString readFile(const QString& path) {
  QFile file(path);
  // A file that cannot be opened reads as empty, and parseLog() accepts an empty text as a log
  // with no records and no error. Tests must check the number of records to notice a missing log.
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool stackNames(const Record& record, const QString& function) {
  for (const QString& line : record.stack) {
    if (line.contains(function))
      return true;
  }
  return false;
}

struct Run {
  QProcess::ExitStatus status;
  int exitCode;  // the signal's number after a crash
  QString out;
  QString err;
};

// A copy of the helper in its own folder, so that its log file lands there.
class HelperCopy {
public:
  HelperCopy() {
    m_program = m_folder.filePath(QStringLiteral("exceptlog_helper"));
    QFile::copy(QStringLiteral(EXCEPTLOG_HELPER), m_program);
    // The copy has to be executable, or run() could not start it.
    QFile::setPermissions(m_program, QFile::permissions(QStringLiteral(EXCEPTLOG_HELPER)));
    // Inside the temporary folder by default, so a helper falling back to the state folder does
    // not touch the one of the user running the tests.
    m_stateHome = m_folder.filePath(QStringLiteral("state"));
  }

  QString folder() const { return m_folder.path(); }
  QString logPath() const { return m_folder.filePath(QStringLiteral("exceptlog_helper.log")); }
  QString stateHome() const { return m_stateHome; }
  // Takes effect at the next run(), which hands the path over in the environment.
  void setStateHome(const QString& path) { m_stateHome = path; }

  Run run(const QStringList& arguments) const {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_STATE_HOME"), m_stateHome);
    process.setProcessEnvironment(environment);
    // Runs in the child between fork and exec, so it must keep to calls allowed there. The core
    // size limit of 0 keeps the deliberate crashes from leaving core files behind and does not
    // affect the test process.
    process.setChildProcessModifier([] {
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
    });
    process.start(m_program, arguments);
    process.waitForFinished(60000);
    return {process.exitStatus(), process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
  }

private:
  // Deleted with its contents when the HelperCopy goes, so the log must be read while the object
  // still exists.
  QTemporaryDir m_folder;
  QString m_program;
  QString m_stateHome;
};

// As root, file permissions do not stop writes: the helper then drops to
// this user before it starts logging.
constexpr int kNobody = 65534;

QStringList asOrdinaryUser(const QStringList& arguments) {
  if (geteuid() != 0)
    return arguments;
  // The helper recognises the option only as its first argument, so it goes in front of the case
  // name.
  return QStringList{QStringLiteral("--uid"), QString::number(kNobody)} + arguments;
}

}  // namespace

// Each test makes its own HelperCopy, runs it with a case name and parses what it left behind, so
// no log carries over from one test to another. The helper prints "dalej" after surviving its
// case, which tells a handled exception from a crash. Case names, function names and messages
// expected here must match the helper's source.
class TestExceptLog : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void caughtException_data();
  void caughtException();
  void firstRecordCreatesTheFileLaterOnesAppend();
  void readOnlyLogFileLosesOnlyTheFileCopy();
  void unwritableFolderSendsTheLogToTheStateFolder();
  void fatalSignal_data();
  void fatalSignal();
  void callStackKeepsAtMost27Frames();
  void recordsOfConcurrentThreadsStayApart();
};

// The length of the locations list is also the expected number of records: two entries mean that
// two handlers must each have been logged.
void TestExceptLog::caughtException_data() {
  QTest::addColumn<QString>("helperCase");
  QTest::addColumn<QString>("classLine");
  QTest::addColumn<QStringList>("locations");  // one per record, named by its location line
  QTest::addColumn<QString>("caller");         // further out in every call stack

  const QString runtimeError = QStringLiteral("C++ exception, type std::runtime_error, message: zwykły błąd");
  const QString thrower = QStringLiteral("throwRuntimeError");
  QTest::newRow("main thread") << "caught" << runtimeError << QStringList{thrower} << "main";
  // start_thread is the C library's entry function for a new thread, so it shows that the stack
  // was followed to the worker's beginning and not into main.
  QTest::newRow("worker thread") << "thread" << runtimeError << QStringList{thrower} << "start_thread";
  // The rethrow adds a second record, and both point to the place of the original throw, not to
  // the line that rethrows.
  QTest::newRow("rethrown to an outer handler")
      << "nested" << runtimeError << QStringList{thrower, thrower} << "rethrownToOuterHandler";
  QTest::newRow("one after another from two places")
      << "two places" << runtimeError << QStringList{thrower, QStringLiteral("throwAgainElsewhere")}
      << "thrownFromTwoPlaces";
  // The main thread did not see the throw: its record shows where it caught.
  QTest::newRow("handed over from another thread")
      << "handed over" << runtimeError << QStringList{thrower, QStringLiteral("rethrownFromWorker")} << "";
  // A thrown int has no what(), so the class line ends after the type.
  QTest::newRow("not a std::exception")
      << "number"
      << "C++ exception, type int" << QStringList{QStringLiteral("throwNumber")} << "caughtNumber";
  // The helper asks an empty vector for element 3, hence the 3 and the 0 in the message. The throw
  // happens inside the library, so the location names that module and the helper's function
  // appears further out.
  QTest::newRow("thrown inside the standard library")
      << "library"
      << "C++ exception, type std::out_of_range, message: vector::_M_range_check: __n (which is 3) >= "
         "this->size() (which is 0)"
      << QStringList{QStringLiteral("libstdc++.so.6+0x")} << "outOfRange";
  // A handler in Qt's test library takes it first, then the program's.
  QTest::newRow("caught inside Qt's test library")
      << "qt"
      << "C++ exception, type std::runtime_error, message: z biblioteki Qt" << QStringList{thrower, thrower}
      << "libQt6Test.so.6+0x";
}

void TestExceptLog::caughtException() {
  QFETCH(QString, helperCase);
  QFETCH(QString, classLine);
  QFETCH(QStringList, locations);
  QFETCH(QString, caller);

  HelperCopy helper;
  const Run run = helper.run({helperCase});
  QCOMPARE(run.status, QProcess::NormalExit);
  QCOMPARE(run.exitCode, 0);
  QCOMPARE(run.out, QStringLiteral("dalej\n"));

  const QString log = readFile(helper.logPath());
  QString error;
  const QList<Record> parsed = parseLog(log, &error);
  QVERIFY2(error.isEmpty(), qPrintable(error));
  // Must come before the loop, which uses the same index for both lists.
  QCOMPARE(parsed.size(), locations.size());
  for (qsizetype i = 0; i < parsed.size(); ++i) {
    const Record& record = parsed[i];
    QCOMPARE(record.classLine, classLine);
    // Code 0 and no signal fields mark a C++ exception, as opposed to the signal records checked
    // in fatalSignal().
    QCOMPARE(record.code, QStringLiteral("0"));
    QVERIFY(record.fields.isEmpty());
    QVERIFY2(record.location.contains(locations[i]), qPrintable(record.location));
    // The location is the innermost frame of the stack, repeated word for word.
    QCOMPARE(record.stack.first(), record.location);
    QVERIFY2(stackNames(record, caller), qPrintable(record.text));
    // Standard error carries each record whole.
    QVERIFY2(run.err.contains(record.text + QStringLiteral("\n\n")), qPrintable(run.err));
  }
}

void TestExceptLog::firstRecordCreatesTheFileLaterOnesAppend() {
  HelperCopy helper;
  QVERIFY(!QFile::exists(helper.logPath()));
  QCOMPARE(helper.run({QStringLiteral("caught")}).out, QStringLiteral("dalej\n"));
  const QString first = readFile(helper.logPath());
  QVERIFY(first.contains(QStringLiteral("zwykły błąd")));

  // A second process with the same log path, so this tests appending across runs. A different case
  // is used so that the two records can be told apart.
  QCOMPARE(helper.run({QStringLiteral("number")}).out, QStringLiteral("dalej\n"));
  const QString both = readFile(helper.logPath());
  // The old text must remain byte for byte at the start; a file truncated on opening would fail
  // here.
  QVERIFY(both.startsWith(first));
  QString error;
  const QList<Record> records = parseLog(both, &error);
  QVERIFY2(error.isEmpty(), qPrintable(error));
  QCOMPARE(records.size(), 2);
  QCOMPARE(records[1].classLine, QStringLiteral("C++ exception, type int"));
}

void TestExceptLog::readOnlyLogFileLosesOnlyTheFileCopy() {
  HelperCopy helper;
  // Ends with an empty line like a real log.
  const QByteArray before = "earlier records\n\n";
  QFile log(helper.logPath());
  QVERIFY(log.open(QIODevice::WriteOnly));
  log.write(before);
  log.close();
  QVERIFY(log.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  // A temporary folder is private to its owner. When the tests run as root the helper gives up
  // that identity, and needs these rights to reach its own folder.
  QFile::setPermissions(helper.folder(),
                        QFile::permissions(helper.folder()) | QFile::ExeOther | QFile::ReadOther);

  const Run run = helper.run(asOrdinaryUser({QStringLiteral("caught")}));
  QCOMPARE(run.status, QProcess::NormalExit);
  QCOMPARE(run.out, QStringLiteral("dalej\n"));
  QVERIFY2(run.err.contains(QStringLiteral("C++ exception, type std::runtime_error, message: zwykły błąd\n")),
           qPrintable(run.err));
  // The content must be exactly as before: neither appended to nor replaced.
  QCOMPARE(readFile(helper.logPath()).toUtf8(), before);
}

void TestExceptLog::unwritableFolderSendsTheLogToTheStateFolder() {
  HelperCopy helper;
  QTemporaryDir stateRoot;
  // The flags are one hexadecimal digit each for owner, user, group and others, and 7 is read,
  // write and execute together.
  QFile::setPermissions(stateRoot.path(), QFile::Permissions(0x7777));  // anyone may create the state folder
  // The folder named here does not exist yet, so the helper has to create it and the levels below
  // it.
  helper.setStateHome(stateRoot.filePath(QStringLiteral("state")));
  // No write permission for anyone, so a new log file cannot be created beside the program.
  QFile::setPermissions(helper.folder(),
                        QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);

  const Run run = helper.run(asOrdinaryUser({QStringLiteral("caught")}));
  // Write permission comes back before the first check, because a failing check leaves the
  // function at once and the temporary folder could then not be emptied.
  QFile::setPermissions(helper.folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QCOMPARE(run.out, QStringLiteral("dalej\n"));
  QVERIFY(!QFile::exists(helper.logPath()));
  const QString log = readFile(stateRoot.filePath(QStringLiteral("state/eterofon/exceptlog_helper.log")));
  QString error;
  QCOMPARE(parseLog(log, &error).size(), 1);
  QVERIFY2(error.isEmpty(), qPrintable(error));
}

// The code column spells out the signal numbers as they are on Linux, while the signal column
// takes them from the system header.
void TestExceptLog::fatalSignal_data() {
  QTest::addColumn<QString>("helperCase");
  QTest::addColumn<int>("signal");
  QTest::addColumn<QString>("code");
  QTest::addColumn<QString>("function");  // in the call stack

  QTest::newRow("SIGSEGV") << "segv" << SIGSEGV << "11 (SIGSEGV)"
                           << "crashByNullWrite";
  QTest::newRow("SIGABRT") << "abort" << SIGABRT << "6 (SIGABRT)"
                           << "abortNow";
  QTest::newRow("SIGFPE") << "fpe" << SIGFPE << "8 (SIGFPE)"
                          << "divideByZero";
  QTest::newRow("SIGILL") << "ill" << SIGILL << "4 (SIGILL)"
                          << "illegalInstruction";
}

void TestExceptLog::fatalSignal() {
  QFETCH(QString, helperCase);
  QFETCH(int, signal);
  QFETCH(QString, code);
  QFETCH(QString, function);

  HelperCopy helper;
  const Run run = helper.run({helperCase});
  // The process must still die from the original signal after logging it: an ordinary exit would
  // hide the crash from whoever started the program.
  QCOMPARE(run.status, QProcess::CrashExit);
  QCOMPARE(run.exitCode, signal);
  QVERIFY(run.out.isEmpty());

  const QString log = readFile(helper.logPath());
  QString error;
  const QList<Record> records = parseLog(log, &error);
  QVERIFY2(error.isEmpty(), qPrintable(error));
  QCOMPARE(records.size(), 1);
  const Record& record = records.first();
  QVERIFY(record.classLine.isEmpty());
  QCOMPARE(record.code, code);
  // value() gives an empty string for a missing entry, so a record without fields fails the check
  // instead of reading out of range.
  QVERIFY(record.fields.value(0).startsWith(QLatin1String("Signal code: ")));
  // An abort carries no fault address, so it has the signal code alone; the other three cases have
  // both fields.
  QCOMPARE(record.fields.size(), signal == SIGABRT ? 1 : 2);
  // The helper writes through a null pointer, so the address is known exactly. The location is
  // checked for this signal only; abort(), for one, raises its signal inside the C library, and
  // the helper's function is then found further out in the stack.
  if (signal == SIGSEGV) {
    QCOMPARE(record.fields.value(1), QStringLiteral("Fault address: 0x0000000000000000"));
    QVERIFY2(record.location.contains(function), qPrintable(record.location));
  }
  QVERIFY2(stackNames(record, function), qPrintable(record.text));
  QVERIFY2(run.err.contains(record.text), qPrintable(run.err));
}

void TestExceptLog::callStackKeepsAtMost27Frames() {
  HelperCopy helper;
  QCOMPARE(helper.run({QStringLiteral("deep")}).out, QStringLiteral("dalej\n"));
  QString error;
  const QList<Record> records = parseLog(readFile(helper.logPath()), &error);
  QVERIFY2(error.isEmpty(), qPrintable(error));
  QCOMPARE(records.size(), 1);
  const Record& record = records.first();
  // The helper descends from 40 to 0, which makes 41 frames before the throwing function and its
  // callers are counted, so the limit is surely reached.
  QCOMPARE(record.stack.size(), 27);
  QVERIFY2(record.location.contains(QLatin1String("throwRuntimeError")), qPrintable(record.location));
  // Debug information gives the source line of each of the test's frames.
  QVERIFY2(record.stack.value(1).contains(
               QRegularExpression(QStringLiteral("descend\\S* at \\S+exceptlog_helper\\.cpp:\\d+ "))),
           qPrintable(record.text));
  // The innermost frames are the ones kept: the throwing function and 26 levels of descend fill
  // all 27 places, and main is cut off.
  QVERIFY(record.stack.last().contains(QLatin1String("descend")));
}

void TestExceptLog::recordsOfConcurrentThreadsStayApart() {
  HelperCopy helper;
  const Run run = helper.run({QStringLiteral("concurrent")});
  QCOMPARE(run.out, QStringLiteral("dalej\n"));
  // Both outputs are checked in full, since threads could mix their lines in either one.
  for (const QString& text : {readFile(helper.logPath()), run.err}) {
    QString error;
    const QList<Record> records = parseLog(text, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QSet<QString> messages;
    for (const Record& record : records)
      messages << record.classLine.section(QStringLiteral("message: "), 1);
    // 8 threads with 25 exceptions each make 200 records. The count of distinct messages must be
    // 200 too, or one record was written twice in place of another.
    QCOMPARE(records.size(), 200);
    QCOMPARE(messages.size(), 200);
  }
}

// Runs without a graphical application object, so the tests need no display.
QTEST_GUILESS_MAIN(TestExceptLog)
#include "tst_exceptlog.moc"
