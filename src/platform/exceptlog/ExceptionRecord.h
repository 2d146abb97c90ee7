#pragma once
// The text of one exception log record:
//
//   [2026-12-15 11:40:02]
//   New exception:
//   C++ exception, type std::runtime_error, message: <what()>
//   Exception code: 0
//   <description of the throw site>
//   call stack - 0 : <description>
//   ...
//   call stack - N : <description>          (N < 27)
//   <empty line>
//
// A C++ exception has no operating-system code: its code is 0. The class
// line names the dynamic type; ", message: " and what() follow only for a
// std::exception; the line is left out when the type is unknown (an
// exception of another language run time). A fatal signal gives
//
//   Exception code: 11 (SIGSEGV)
//   Signal code: 1
//   Fault address: 0x0000000000000000       (SIGSEGV, SIGBUS, SIGILL, SIGFPE)
//
// in place of the class line and the code 0, and its location is the
// address the signal interrupted. Lines end with "\n".

#include <csignal>
#include <cstddef>
#include <typeinfo>

class RecordText;
class StackTrace;

namespace ExceptionRecord {

// `object` is the thrown object (null when unknown).
void composeException(RecordText& text, const std::type_info* type, void* object,
                      const StackTrace& stack) noexcept;
// Uses no lock and no allocation apart from the symbol look-up.
void composeSignal(RecordText& text, const siginfo_t& info, const StackTrace& stack) noexcept;

}  // namespace ExceptionRecord
