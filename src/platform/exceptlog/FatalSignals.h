#pragma once
// Records SIGSEGV, SIGFPE, SIGBUS, SIGILL and SIGABRT in the exception log,
// then lets the signal end the process as it would have without us (exit
// status, core dump). The handler runs on an alternate stack in the thread
// that installed it, so a stack overflow there is still recorded.

class FatalSignals {
public:
  static void install() noexcept;
};
