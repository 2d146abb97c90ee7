// A small program whose exceptions and crashes the exception log tests read.
// Usage: exceptlog_helper [--uid N] <case>. Prints "dalej" when it goes on
// after the exception was handled.

#include "platform/exceptlog/ExceptLog.h"

#include <QObject>
#include <QTest>

#include <grp.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

[[noreturn, gnu::noinline]] void throwRuntimeError(const std::string& message) {
  throw std::runtime_error(message);
}

// Not the same code as throwRuntimeError, so that the two stay apart.
[[noreturn, gnu::noinline]] void throwAgainElsewhere(const char* message) {
  throw std::runtime_error(message);
}

[[noreturn, gnu::noinline]] void throwNumber() {
  throw 42;
}

volatile bool g_throwAtTheBottom = true;  // opaque, so the compiler sees a way out

[[gnu::noinline]] int descend(int depth) {
  if (depth == 0) {
    if (g_throwAtTheBottom)
      throwRuntimeError("głęboko");
    return 0;
  }
  volatile int level = depth;  // keeps one real frame per level
  const int below = descend(depth - 1);
  return below + level;
}

[[gnu::noinline]] void caughtInMainThread() {
  try {
    throwRuntimeError("zwykły błąd");
  } catch (const std::exception&) {}
}

[[gnu::noinline]] void caughtInWorkerThread() {
  std::thread worker(caughtInMainThread);
  worker.join();
}

[[gnu::noinline]] void rethrownToOuterHandler() {
  try {
    try {
      throwRuntimeError("zwykły błąd");
    } catch (const std::runtime_error&) {
      throw;
    }
  } catch (const std::exception&) {}
}

// The second exception is likely to take the first one's memory.
[[gnu::noinline]] void thrownFromTwoPlaces() {
  try {
    throwRuntimeError("zwykły błąd");
  } catch (const std::exception&) {}
  try {
    throwAgainElsewhere("zwykły błąd");
  } catch (const std::exception&) {}
}

// Thrown and caught in a worker, handed over and rethrown in the main thread
// (as futures do): the main thread never saw the throw.
[[gnu::noinline]] void rethrownFromWorker() {
  std::exception_ptr handedOver;
  std::thread worker([&handedOver] {
    try {
      throwRuntimeError("zwykły błąd");
    } catch (const std::exception&) {
      handedOver = std::current_exception();
    }
  });
  worker.join();
  try {
    std::rethrow_exception(handedOver);
  } catch (const std::exception&) {}
}

[[gnu::noinline]] void caughtNumber() {
  try {
    throwNumber();
  } catch (int) {}
}

[[gnu::noinline]] void outOfRange() {
  std::vector<int> empty;
  try {
    static_cast<void>(empty.at(3));
  } catch (const std::out_of_range&) {}
}

[[gnu::noinline]] void deepStack() {
  try {
    descend(40);
  } catch (const std::exception&) {}
}

// Qt's test library runs this slot inside a handler of its own, in a shared
// library; it reports the failure and rethrows.
class ThrowingSlot : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void throws() { throwRuntimeError("z biblioteki Qt"); }
};

[[gnu::noinline]] void caughtInsideQt() {
  ThrowingSlot slot;
  try {
    QTest::qExec(&slot, QStringList{QStringLiteral("exceptlog_helper"), QStringLiteral("-o"),
                                    QStringLiteral("/dev/null")});
  } catch (const std::exception&) {}
}

[[gnu::noinline]] void manyThreadsAtOnce() {
  constexpr int kThreads = 8, kEach = 25;
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&start, t] {
      start.arrive_and_wait();
      for (int i = 0; i < kEach; ++i) {
        try {
          throwRuntimeError("wątek " + std::to_string(t) + "/" + std::to_string(i));
        } catch (const std::exception&) {}
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
}

int* volatile g_nowhere = nullptr;
volatile int g_zero = 0;
volatile int g_one = 1;

[[gnu::noinline]] void crashByNullWrite() {
  *g_nowhere = 1;
}

[[gnu::noinline]] void abortNow() {
  std::abort();
}

[[gnu::noinline]] void divideByZero() {
  std::printf("%d\n", g_one / g_zero);
}

[[gnu::noinline]] void illegalInstruction() {
  __builtin_trap();
}

void becomeUser(const char* uid) {
  const auto id = static_cast<uid_t>(std::strtoul(uid, nullptr, 10));
  if (setgroups(0, nullptr) != 0 || setgid(id) != 0 || setuid(id) != 0) {
    std::perror("setuid");
    std::exit(3);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  if (argc > 3 && std::strcmp(argv[1], "--uid") == 0) {
    becomeUser(argv[2]);
    first = 3;
  }
  installExceptionLog();
  if (first >= argc)
    return 2;
  const std::string which = argv[first];
  if (which == "caught")
    caughtInMainThread();
  else if (which == "thread")
    caughtInWorkerThread();
  else if (which == "nested")
    rethrownToOuterHandler();
  else if (which == "two places")
    thrownFromTwoPlaces();
  else if (which == "handed over")
    rethrownFromWorker();
  else if (which == "number")
    caughtNumber();
  else if (which == "library")
    outOfRange();
  else if (which == "deep")
    deepStack();
  else if (which == "qt")
    caughtInsideQt();
  else if (which == "concurrent")
    manyThreadsAtOnce();
  else if (which == "segv")
    crashByNullWrite();
  else if (which == "abort")
    abortNow();
  else if (which == "fpe")
    divideByZero();
  else if (which == "ill")
    illegalInstruction();
  else
    return 2;
  std::puts("dalej");
  return 0;
}

#include "exceptlog_helper.moc"
