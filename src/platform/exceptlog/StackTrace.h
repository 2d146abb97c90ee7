#pragma once
// Addresses of the calling thread's stack frames, innermost first, taken by
// the unwinder from the frames' unwind tables. Each address points into the
// call (return address minus one) so that it names the calling line; the
// frame a signal interrupted keeps its exact address.

#include <cstdint>

class StackTrace {
public:
  static constexpr int kMaxFrames = 27;

  // The frames of the callers of `hook`, a function that is on the stack
  // (its own frame and those of the functions it called left out). When it
  // cannot be found, every frame from the innermost one on.
  [[gnu::noinline]] void captureCallersOf(std::uintptr_t hook) noexcept;
  // The frames from the code that a signal interrupted outwards (the
  // handler's own frames and the kernel's return trampoline left out).
  [[gnu::noinline]] void captureFromSignal() noexcept;

  int size() const noexcept { return m_count; }
  std::uintptr_t at(int index) const noexcept { return m_frames[index]; }

private:
  // Plain data, so that a thread_local copy needs no construction.
  std::uintptr_t m_frames[kMaxFrames];
  int m_count;
};
