/*
 * Builds the text of one log record in a buffer the caller supplies; the caller takes LogWriter's
 * lock before composing and writes the text out afterwards. The two composers share the heading
 * and the closing location and stack lines, and differ in the fields between. The signal path runs
 * inside a handler, so its time comes from an offset stored earlier instead of a C library
 * look-up.
 */
#include "platform/exceptlog/ExceptionRecord.h"

#include "platform/exceptlog/AddressDescriber.h"
#include "platform/exceptlog/LocalTime.h"
#include "platform/exceptlog/RecordText.h"
#include "platform/exceptlog/StackTrace.h"

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <exception>

namespace {

constexpr std::size_t kTypeLimit = 400;
constexpr std::size_t kMessageLimit = 2000;

void appendHeading(RecordText& text, bool fromSignal) noexcept {
  text.append("[");
  fromSignal ? LocalTime::appendFromSignal(text) : LocalTime::append(text);
  text.append("]");
  text.endLine();
  text.append("New exception:");
  text.endLine();
}

void appendTypeName(RecordText& text, const std::type_info& type) noexcept {
  int status = -1;
  // The demangler returns malloc'd memory, or null with a non-zero status; the raw name is logged
  // then, and freeing null does nothing.
  char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  text.appendOneLine(status == 0 && readable ? readable : type.name(), kTypeLimit);
  std::free(readable);
}

// what() of the object when its type derives from std::exception, found the
// way a catch clause for std::exception would find it.
const char* messageOf(const std::type_info& type, void* object) noexcept {
  void* base = object;
  // A match moves base to the std::exception part, which under multiple inheritance can lie at
  // another address than the object, so what() has to go through base. Null is refused first
  // because finding a virtual base reads the object.
  if (!object || !typeid(std::exception).__do_catch(&type, &base, 1))
    return nullptr;
  return static_cast<const std::exception*>(base)->what();
}

void appendClassLine(RecordText& text, const std::type_info* type, void* object) noexcept {
  if (!type)
    return;
  text.append("C++ exception, type ");
  appendTypeName(text, *type);
  if (const char* message = messageOf(*type, object)) {
    text.append(", message: ");
    text.appendOneLine(message, kMessageLimit);
  }
  text.endLine();
}

void appendLocationAndStack(RecordText& text, const StackTrace& stack) noexcept {
  // Entry 0 appears twice, here as the location and below as call stack 0; an empty stack gives no
  // stack lines.
  if (stack.size() > 0)
    AddressDescriber::describe(stack.at(0), text);
  else
    text.append("(no location)");
  text.endLine();
  for (int i = 0; i < stack.size(); ++i) {
    text.append("call stack - ");
    text.appendDecimal(static_cast<std::uint64_t>(i));
    text.append(" : ");
    AddressDescriber::describe(stack.at(i), text);
    text.endLine();
  }
  text.finish();
}

const char* signalName(int number) noexcept {
  switch (number) {
  case SIGSEGV:
    return "SIGSEGV";
  case SIGFPE:
    return "SIGFPE";
  case SIGBUS:
    return "SIGBUS";
  case SIGILL:
    return "SIGILL";
  case SIGABRT:
    return "SIGABRT";
  default:
    return nullptr;
  }
}

// SIGABRT is left out: when a process sends a signal, siginfo_t holds the sender's ids where
// si_addr would be read.
bool hasFaultAddress(int number) noexcept {
  return number == SIGSEGV || number == SIGBUS || number == SIGILL || number == SIGFPE;
}

void appendSignalFields(RecordText& text, const siginfo_t& info) noexcept {
  text.append("Exception code: ");
  text.appendDecimal(static_cast<std::uint64_t>(info.si_signo));
  if (const char* name = signalName(info.si_signo)) {
    text.append(" (");
    text.append(name);
    text.append(")");
  }
  text.endLine();
  text.append("Signal code: ");
  if (info.si_code < 0) {
    text.append("-");
    // Widened before negating, since the smallest int has no positive counterpart in int; -6
    // prints as a minus sign and 6.
    text.appendDecimal(static_cast<std::uint64_t>(-static_cast<std::int64_t>(info.si_code)));
  } else {
    text.appendDecimal(static_cast<std::uint64_t>(info.si_code));
  }
  text.endLine();
  if (hasFaultAddress(info.si_signo)) {
    text.append("Fault address: 0x");
    text.appendHex(reinterpret_cast<std::uintptr_t>(info.si_addr), 16);
    text.endLine();
  }
}

}  // namespace

namespace ExceptionRecord {

void composeException(RecordText& text, const std::type_info* type, void* object,
                      const StackTrace& stack) noexcept {
  appendHeading(text, false);
  appendClassLine(text, type, object);
  text.append("Exception code: 0");
  text.endLine();
  appendLocationAndStack(text, stack);
}

void composeSignal(RecordText& text, const siginfo_t& info, const StackTrace& stack) noexcept {
  appendHeading(text, true);
  appendSignalFields(text, info);
  appendLocationAndStack(text, stack);
}

}  // namespace ExceptionRecord
