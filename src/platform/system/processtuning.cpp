#include "platform/system/processtuning.h"

#include <malloc.h>

#include <cstdlib>

namespace platform {

namespace {
constexpr int kArenas = 2;
}

void tuneProcess() {
  if (std::getenv("MALLOC_ARENA_MAX") == nullptr) {
    mallopt(M_ARENA_MAX, kArenas);
  }
  // Small animated areas repaint forty times a second: a copy through the
  // socket costs less than the synchronisation shared memory needs.
  setenv("QT_XCB_NO_MITSHM", "1", 0);
}

}  // namespace platform
