#include "platform/exceptlog/StackTrace.h"

#include <unwind.h>

namespace {

constexpr int kMaxSkipped = 16;

struct Walk {
  std::uintptr_t* frames;
  int count;
  std::uintptr_t hook;  // while not 0: frames are held back until the hook's is seen
  bool untilSignal;     // drop every frame up to the one a signal interrupted
  std::uintptr_t held[kMaxSkipped];
  int heldCount;
};

bool add(Walk& walk, std::uintptr_t address) {
  walk.frames[walk.count++] = address;
  return walk.count < StackTrace::kMaxFrames;
}

// The hook was not among the innermost frames: keep what was held back.
bool giveUpOnHook(Walk& walk) {
  walk.hook = 0;
  for (int i = 0; i < walk.heldCount; ++i) {
    if (!add(walk, walk.held[i]))
      return false;
  }
  return true;
}

// False once this frame must not be kept.
bool passHook(Walk& walk, std::uintptr_t address, bool& more) {
  if (walk.hook == 0)
    return true;
  more = true;
  if (reinterpret_cast<std::uintptr_t>(_Unwind_FindEnclosingFunction(reinterpret_cast<void*>(address))) ==
      walk.hook) {
    walk.hook = 0;
    walk.heldCount = 0;
    return false;
  }
  if (walk.heldCount < kMaxSkipped) {
    walk.held[walk.heldCount++] = address;
    return false;
  }
  more = giveUpOnHook(walk);
  return more;
}

_Unwind_Reason_Code onFrame(_Unwind_Context* context, void* data) {
  Walk& walk = *static_cast<Walk*>(data);
  int beforeInstruction = 0;
  std::uintptr_t address = _Unwind_GetIPInfo(context, &beforeInstruction);
  if (address == 0)
    return _URC_END_OF_STACK;
  if (walk.untilSignal) {
    if (!beforeInstruction)
      return _URC_NO_REASON;
    walk.untilSignal = false;
  }
  if (!beforeInstruction)
    --address;
  bool more = true;
  if (!passHook(walk, address, more))
    return more ? _URC_NO_REASON : _URC_END_OF_STACK;
  return add(walk, address) ? _URC_NO_REASON : _URC_END_OF_STACK;
}

}  // namespace

void StackTrace::captureCallersOf(std::uintptr_t hook) noexcept {
  Walk walk{m_frames, 0, hook, false, {}, 0};
  _Unwind_Backtrace(onFrame, &walk);
  if (walk.hook != 0)
    giveUpOnHook(walk);
  m_count = walk.count;
}

void StackTrace::captureFromSignal() noexcept {
  Walk walk{m_frames, 0, 0, true, {}, 0};
  _Unwind_Backtrace(onFrame, &walk);
  m_count = walk.count;
  if (m_count == 0)
    captureCallersOf(0);
}
