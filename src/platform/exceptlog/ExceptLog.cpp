#include "platform/exceptlog/ExceptLog.h"

#include "platform/exceptlog/AddressDescriber.h"
#include "platform/exceptlog/ExceptionRecord.h"
#include "platform/exceptlog/FatalSignals.h"
#include "platform/exceptlog/LocalTime.h"
#include "platform/exceptlog/LogWriter.h"
#include "platform/exceptlog/RecordText.h"
#include "platform/exceptlog/StackTrace.h"

#include <cxxabi.h>
#include <dlfcn.h>

#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>

// The hook stands between the compiled code and the C++ run time: this
// object defines __cxa_throw and __cxa_begin_catch in the executable, which
// exports them, so calls from the program and from every shared library
// (Qt's included) come here first and continue into the run time's own
// definitions. __cxa_throw keeps the throw site's call stack; __cxa_begin_catch,
// which the run time calls each time a handler takes an exception (a handler
// that rethrows and a second handler mean two calls), writes the record.

namespace {

using ThrowFunction = void (*)(void*, std::type_info*, void (*)(void*));
using BeginCatchFunction = void* (*)(void*);

// Set once by the installing thread, read by every thread.
std::atomic<bool> g_installed{false};

// One call stack per recent throw of this thread, found again by the thrown
// object's address and type when a handler takes it, also after a rethrow.
struct ThrowSite {
  void* object;
  const std::type_info* type;
  StackTrace stack;
};
constexpr unsigned kThrowSites = 4;
thread_local ThrowSite t_throwSites[kThrowSites];
thread_local unsigned t_nextThrowSite;
// True while this thread is inside the hook: an exception the logger itself
// raises or catches passes through unrecorded.
thread_local bool t_inHook;

// The run time's own definition of `name`, looked up once: whichever thread
// gets there first stores it, every thread finds the same.
void* nextDefinition(const char* name, std::atomic<void*>& cache) noexcept {
  void* function = cache.load(std::memory_order_acquire);
  if (function)
    return function;
  function = dlsym(RTLD_NEXT, name);
  if (!function) {
    static const char kMessage[] = "exception log: the C++ run time's hook points are missing\n";
    static_cast<void>(::write(STDERR_FILENO, kMessage, sizeof kMessage - 1));
    std::abort();
  }
  cache.store(function, std::memory_order_release);
  return function;
}

ThrowFunction realThrow() noexcept {
  static std::atomic<void*> cache{nullptr};
  return reinterpret_cast<ThrowFunction>(nextDefinition("__cxa_throw", cache));
}

BeginCatchFunction realBeginCatch() noexcept {
  static std::atomic<void*> cache{nullptr};
  return reinterpret_cast<BeginCatchFunction>(nextDefinition("__cxa_begin_catch", cache));
}

[[gnu::noinline]] void rememberThrowSite(void* object, const std::type_info* type) noexcept {
  ThrowSite& site = t_throwSites[t_nextThrowSite++ % kThrowSites];
  site.object = object;
  site.type = type;
  site.stack.captureCallersOf(reinterpret_cast<std::uintptr_t>(&abi::__cxa_throw));
}

// Newest first: the memory of an exception that is gone is soon reused for
// the next one, and only the latest throw at an address can be in flight.
const ThrowSite* findThrowSite(void* object, const std::type_info* type) noexcept {
  for (unsigned age = 1; object && age <= kThrowSites; ++age) {
    const ThrowSite& site = t_throwSites[(t_nextThrowSite - age) % kThrowSites];
    if (site.object == object && site.type == type)
      return &site;
  }
  return nullptr;
}

// The thrown object of the exception this thread has just caught; null for
// an exception of another language run time.
void* caughtObject() noexcept {
  std::exception_ptr current = std::current_exception();
  // The run time's exception_ptr holds exactly the thrown object's address.
  static_assert(sizeof current == sizeof(void*));
  void* object = nullptr;
  std::memcpy(&object, static_cast<void*>(&current), sizeof object);
  return object;
}

[[gnu::noinline]] void recordCaughtException() noexcept {
  void* object = caughtObject();
  const std::type_info* type = abi::__cxa_current_exception_type();
  const ThrowSite* site = findThrowSite(object, type);
  StackTrace catchSite;
  if (!site)
    catchSite.captureCallersOf(
        reinterpret_cast<std::uintptr_t>(&abi::__cxa_begin_catch));  // thrown elsewhere
  // Used only under LogWriter's lock; static, so that a thread with a small
  // stack can log too.
  static char buffer[24 * 1024];
  LogWriter::lock(false);
  RecordText text(buffer, sizeof buffer);
  ExceptionRecord::composeException(text, type, object, site ? site->stack : catchSite);
  LogWriter::write(text.data(), text.size());
  LogWriter::unlock();
}

}  // namespace

namespace __cxxabiv1 {

extern "C" void __cxa_throw(void* object, std::type_info* type, void (*destroy)(void*)) {
  if (g_installed.load(std::memory_order_acquire) && !t_inHook) {
    t_inHook = true;
    rememberThrowSite(object, type);
    t_inHook = false;
  }
  realThrow()(object, type, destroy);
  std::abort();  // the run time's __cxa_throw does not return
}

extern "C" void* __cxa_begin_catch(void* exception) noexcept {
  void* adjusted = realBeginCatch()(exception);
  if (g_installed.load(std::memory_order_acquire) && !t_inHook) {
    const int savedErrno = errno;
    t_inHook = true;
    recordCaughtException();
    t_inHook = false;
    errno = savedErrno;
  }
  return adjusted;
}

}  // namespace __cxxabiv1

void installExceptionLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    LogWriter::choosePath();
    LocalTime::remember();
    AddressDescriber::prepare();
    FatalSignals::install();
    realThrow();
    realBeginCatch();
    g_installed.store(true, std::memory_order_release);
  });
}

std::string exceptionLogPath() {
  return LogWriter::path();
}
