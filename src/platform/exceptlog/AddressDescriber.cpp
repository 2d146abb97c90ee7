#include "platform/exceptlog/AddressDescriber.h"

#include "platform/exceptlog/RecordText.h"

#include <backtrace.h>
#include <cxxabi.h>
#include <dlfcn.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Written once by the installing thread, read by any thread that logs.
std::atomic<backtrace_state*> g_state{nullptr};

constexpr std::size_t kNameLimit = 400;
constexpr std::size_t kFileLimit = 300;

struct Symbol {
  char function[kNameLimit + 1];
  char file[kFileLimit + 1];
  int line;
};

void copyText(char* target, const char* source, std::size_t limit) noexcept {
  std::size_t length = source ? ::strnlen(source, limit) : 0;
  std::memcpy(target, source ? source : "", length);
  target[length] = '\0';
}

void ignoreError(void*, const char*, int) noexcept {}

// Called for each function inlined at the address, innermost first, and
// last for the function whose frame it is: that one, with the line in its
// own source, describes the frame.
int onSourceLine(void* data, std::uintptr_t, const char* file, int line, const char* function) noexcept {
  Symbol& symbol = *static_cast<Symbol*>(data);
  copyText(symbol.function, function, kNameLimit);
  copyText(symbol.file, file, kFileLimit);
  symbol.line = line;
  return 0;
}

void onSymbol(void* data, std::uintptr_t, const char* name, std::uintptr_t, std::uintptr_t) noexcept {
  copyText(static_cast<Symbol*>(data)->function, name, kNameLimit);
}

void lookUp(std::uintptr_t address, Symbol& symbol) noexcept {
  symbol.function[0] = symbol.file[0] = '\0';
  symbol.line = 0;
  backtrace_state* state = g_state.load(std::memory_order_acquire);
  if (!state)
    return;
  backtrace_pcinfo(state, address, onSourceLine, ignoreError, &symbol);
  if (symbol.function[0] == '\0')
    backtrace_syminfo(state, address, onSymbol, ignoreError, &symbol);
}

void appendFunction(const char* name, RecordText& text) noexcept {
  if (name[0] == '\0') {
    text.append("??");
    return;
  }
  int status = -1;
  char* readable =
      (name[0] == '_' && name[1] == 'Z') ? abi::__cxa_demangle(name, nullptr, nullptr, &status) : nullptr;
  text.appendOneLine(status == 0 && readable ? readable : name, kNameLimit);
  std::free(readable);
}

void appendModule(std::uintptr_t address, RecordText& text) noexcept {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(address), &info) || !info.dli_fname) {
    text.append("??");
    return;
  }
  const char* slash = std::strrchr(info.dli_fname, '/');
  const char* name = slash ? slash + 1 : info.dli_fname;
  text.appendOneLine(name[0] != '\0' ? name : program_invocation_short_name, kFileLimit);
  text.append("+0x");
  text.appendHex(address - reinterpret_cast<std::uintptr_t>(info.dli_fbase), 1);
}

}  // namespace

void AddressDescriber::prepare() noexcept {
  if (g_state.load(std::memory_order_acquire))
    return;
  // Threaded: any number of threads (and a signal handler) may look up at
  // once; the library then allocates with mmap and never blocks.
  g_state.store(backtrace_create_state(nullptr, 1, ignoreError, nullptr), std::memory_order_release);
}

void AddressDescriber::describe(std::uintptr_t address, RecordText& text) noexcept {
  Symbol symbol;
  lookUp(address, symbol);
  appendModule(address, text);
  text.append(" ");
  appendFunction(symbol.function, text);
  if (symbol.file[0] != '\0' && symbol.line > 0) {
    text.append(" at ");
    text.appendOneLine(symbol.file, kFileLimit);
    text.append(":");
    text.appendDecimal(static_cast<std::uint64_t>(symbol.line));
  } else {
    text.append(" (no debug info)");
  }
  text.append(" Find error: ");
  text.appendHex(address, 16);
}
