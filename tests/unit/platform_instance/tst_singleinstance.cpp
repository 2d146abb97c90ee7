/*
 * Checks that a named lock admits one holder at a time, and that trouble with the lock's folder
 * lets the program start anyway. The tests steer SingleInstance through environment variables,
 * create objects and read isFirst(); an object holds its lock until it is destroyed or its process
 * dies. init() points XDG_RUNTIME_DIR at one temporary folder before each test, so tests may unset
 * or change it freely. Other variables are not reset there, and the tests that set them unset them
 * at their end.
 */
#include "platform/instance/SingleInstance.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
    // The probes are temporaries, so one that succeeds gives its lock up at the end of the
    // statement. Both holders are in one process, which a POSIX fcntl record lock would not tell
    // apart.
    QVERIFY(!SingleInstance(QStringLiteral("Eterofon")).isFirst());
    QVERIFY(SingleInstance(QStringLiteral("Inny")).isFirst());
    first.reset();
    QVERIFY(SingleInstance(QStringLiteral("Eterofon")).isFirst());
  }

  // The kernel drops the lock of a process that cannot clean up.
  void killedHolderDoesNotBlock() {
    // The pipe tells the parent when the child has tried for the lock; probing earlier could find
    // it still free.
    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // The child reports '1' if it holds the lock, then sleeps with it held. SIGKILL ends it
    // without running a destructor, and waitpid() makes sure it is gone before the last probe.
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

  void withoutRuntimeFolderUsesThePrivateCacheFolder() {
    qunsetenv("XDG_RUNTIME_DIR");
    QTemporaryDir cache;
    QVERIFY(cache.isValid());
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    const QString path = SingleInstance::lockPath(QStringLiteral("Eterofon"));
    QCOMPARE(path, cache.filePath(QStringLiteral("Eterofon/Eterofon.lock")));
    struct stat folder {};
    // The folder is examined before any SingleInstance exists, so lockPath() itself has to create
    // it.
    QCOMPARE(::stat(QFile::encodeName(cache.filePath(QStringLiteral("Eterofon"))).constData(), &folder), 0);
    // The mask removes the file type: 040700 & 0777 is 0700, access for the owner alone.
    QCOMPARE(folder.st_mode & 0777, 0700u);
    SingleInstance first(QStringLiteral("Eterofon"));
    QVERIFY(first.isFirst());
    QVERIFY(QFile::exists(path));
    QVERIFY(!SingleInstance(QStringLiteral("Eterofon")).isFirst());
    qunsetenv("XDG_CACHE_HOME");
  }

  // Anyone may make a file in the shared temporary folder: a name there,
  // made and held by someone else, must not keep the program from starting.
  void lockPlantedInTheSharedFolderIsNotOurs() {
    qunsetenv("XDG_RUNTIME_DIR");
    QTemporaryDir cache;
    QVERIFY(cache.isValid());
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    // Makes the test's own folder the shared temporary one, so nothing is planted in the real one.
    qputenv("TMPDIR", QFile::encodeName(m_dir.path()));
    const QByteArray planted =
        QFile::encodeName(m_dir.filePath(QStringLiteral("Eterofon-%1").arg(::getuid())));
    const int fd = ::open(planted.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    QVERIFY(fd >= 0);
    // The lock lasts while the descriptor is open, so it is closed only after the probe.
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    QVERIFY(SingleInstance(QStringLiteral("Eterofon")).isFirst());
    ::close(fd);
    qunsetenv("TMPDIR");
    qunsetenv("XDG_CACHE_HOME");
  }

  // A cache folder that is a link to somewhere else is not used.
  void linkedCacheFolderIsNotFollowed() {
    qunsetenv("XDG_RUNTIME_DIR");
    QTemporaryDir cache;
    QTemporaryDir elsewhere;
    QVERIFY(cache.isValid() && elsewhere.isValid());
    QVERIFY(QFile::link(elsewhere.path(), cache.filePath(QStringLiteral("Eterofon"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    // An empty path means that no usable lock file exists; the next check shows that the program
    // then counts as first.
    QCOMPARE(SingleInstance::lockPath(QStringLiteral("Eterofon")), QString());
    QVERIFY(SingleInstance(QStringLiteral("Eterofon")).isFirst());
    // Nothing may have been created through the link.
    QVERIFY(QDir(elsewhere.path()).isEmpty());
    qunsetenv("XDG_CACHE_HOME");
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
