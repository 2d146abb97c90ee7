#include "platform/exceptlog/FatalSignals.h"

#include "platform/exceptlog/ExceptionRecord.h"
#include "platform/exceptlog/LogWriter.h"
#include "platform/exceptlog/RecordText.h"
#include "platform/exceptlog/StackTrace.h"

#include <sys/mman.h>
#include <unistd.h>
#include <atomic>
#include <csignal>

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGFPE, SIGBUS, SIGILL, SIGABRT};
constexpr std::size_t kAltStackSize = 256 * 1024;
// Resolving symbols can hang when the crash left a lock of the C library
// held; after this long the signal ends the process without its record.
constexpr unsigned kWatchdogSeconds = 10;

// The signal being recorded; written by the first thread that takes a fatal
// signal, read by the watchdog.
std::atomic<int> g_signal{0};
// Only the thread that set g_signal writes here.
char g_record[24 * 1024];

void endBySignal(int number) noexcept {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(number, &byDefault, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, number);
  // Pending until the handler returns (a fault then repeats itself), at
  // once when called from the watchdog.
  raise(number);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
}

void onWatchdog(int) noexcept {
  endBySignal(g_signal.load());
  _exit(128 + g_signal.load());
}

void startWatchdog() noexcept {
  struct sigaction watchdog {};
  watchdog.sa_handler = onWatchdog;
  sigemptyset(&watchdog.sa_mask);
  sigaction(SIGALRM, &watchdog, nullptr);
  alarm(kWatchdogSeconds);
}

void onFatalSignal(int number, siginfo_t* info, void*) noexcept {
  int none = 0;
  if (!g_signal.compare_exchange_strong(none, number)) {
    // Another thread is recording its crash and will end the process.
    for (;;)
      pause();
  }
  startWatchdog();
  StackTrace stack;
  stack.captureFromSignal();
  RecordText text(g_record, sizeof g_record);
  LogWriter::lock(true);
  ExceptionRecord::composeSignal(text, *info, stack);
  LogWriter::write(text.data(), text.size());
  endBySignal(number);
}

void installAlternateStack() noexcept {
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
    return;
  void* memory =
      mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (memory == MAP_FAILED)
    return;
  stack_t alternate{};
  alternate.ss_sp = memory;
  alternate.ss_size = kAltStackSize;
  sigaltstack(&alternate, nullptr);
}

}  // namespace

void FatalSignals::install() noexcept {
  installAlternateStack();
  struct sigaction action {};
  action.sa_sigaction = onFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int number : kSignals)
    sigaddset(&action.sa_mask, number);
  for (int number : kSignals)
    sigaction(number, &action, nullptr);
}
