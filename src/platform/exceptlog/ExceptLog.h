#pragma once
// The exception log: every C++ exception, at the moment a handler takes it
// (in any thread, whether the program then recovers or not), and every fatal
// signal (SIGSEGV, SIGFPE, SIGBUS, SIGILL, SIGABRT) are written as one record
// with the time, the type and message, the throw site and its call stack to
// standard error and to the log file: the executable's path with ".log" in
// place of its extension, or $XDG_STATE_HOME/eterofon/ when the executable's
// folder cannot be written. Exception handling itself is unchanged, and a
// fatal signal still ends the process as it would have.
//
// Linking this library into an executable puts the hook into it; main()
// calls installExceptionLog() first thing (which also keeps the hook's object
// in the link).

#include <string>

// Starts logging. Only the first call does anything.
void installExceptionLog();

// The log file's path, "" before installExceptionLog().
std::string exceptionLogPath();
