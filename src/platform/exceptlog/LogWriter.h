#pragma once
// Where records go: standard error and the exception log file.
//
// The file is the running executable's path with its extension changed to
// ".log" (eterofon -> eterofon.log beside it). When that file does not exist
// and its folder cannot be written, the file goes to the user's state folder
// instead: $XDG_STATE_HOME/eterofon/, by default ~/.local/state/eterofon/,
// under the same name. The file is created when missing and otherwise only
// ever appended to.

#include <cstddef>

class LogWriter {
public:
  // Settles the file's path; called once at installation.
  static void choosePath() noexcept;
  // The settled path, "" before choosePath().
  static const char* path() noexcept;
  // Held while a record is composed and written, so that records of
  // different threads never mix and symbol tables are read by one thread
  // at a time. A fatal-signal handler (`fromSignal`) waits only a short
  // while: the holder may be the very thread the signal interrupted.
  static void lock(bool fromSignal) noexcept;
  static void unlock() noexcept;
  // Writes one whole record to standard error, then appends it to the file
  // with a single write. A file that cannot be opened or written loses
  // this record; standard error still has it.
  static void write(const char* text, std::size_t size) noexcept;
};
