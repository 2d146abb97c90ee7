#include "platform/instance/SingleInstance.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

class SingleInstanceTest : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void init() {
    QVERIFY(m_dir.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
  }

  void secondHolderIsRefusedUntilFirstEnds() {
    auto first = std::make_unique<SingleInstance>(QStringLiteral("Eterofon"));
    QVERIFY(first->isFirst());
    QCOMPARE(SingleInstance::lockPath(QStringLiteral("Eterofon")),
             m_dir.filePath(QStringLiteral("Eterofon")));
    QVERIFY(!SingleInstance(QStringLiteral("Eterofon")).isFirst());
    QVERIFY(SingleInstance(QStringLiteral("Inny")).isFirst());
    first.reset();
    QVERIFY(SingleInstance(QStringLiteral("Eterofon")).isFirst());
  }

  // The kernel drops the lock of a process that cannot clean up.
  void killedHolderDoesNotBlock() {
    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
      SingleInstance held(QStringLiteral("Eterofon"));
      const char ok = held.isFirst() ? '1' : '0';
      [[maybe_unused]] ssize_t n = ::write(ready[1], &ok, 1);
      ::pause();
      ::_exit(0);
    }
    char ok = 0;
    QCOMPARE(::read(ready[0], &ok, 1), ssize_t(1));
    QCOMPARE(ok, '1');
    QVERIFY(!SingleInstance(QStringLiteral("Eterofon")).isFirst());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    QVERIFY(SingleInstance(QStringLiteral("Eterofon")).isFirst());
  }

  void withoutRuntimeFolderUsesTemporaryFolderPerUser() {
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(m_dir.path()));
    const QString path = SingleInstance::lockPath(QStringLiteral("Eterofon"));
    QCOMPARE(path, m_dir.filePath(QStringLiteral("Eterofon-%1").arg(::getuid())));
    SingleInstance first(QStringLiteral("Eterofon"));
    QVERIFY(first.isFirst());
    QVERIFY(QFile::exists(path));
    QVERIFY(!SingleInstance(QStringLiteral("Eterofon")).isFirst());
    qunsetenv("TMPDIR");
  }

  void unusableFolderDoesNotKeepProgramFromStarting() {
    qputenv("XDG_RUNTIME_DIR", "/nonexistent/eterofon-runtime");
    QVERIFY(SingleInstance(QStringLiteral("Eterofon")).isFirst());
  }

private:
  QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
