#include "platform/system/processtuning.h"

#include <QtGlobal>

#include <cstdlib>

namespace platform {

namespace {
constexpr const char* kNoSharedMemory = "QT_XCB_NO_MITSHM";
bool g_setNoSharedMemory = false;  // main thread, before any other exists
}  // namespace

void tuneProcess() {
  // Small animated areas repaint forty times a second: a copy through the
  // socket costs less than the synchronisation shared memory needs.
  if (std::getenv(kNoSharedMemory) == nullptr) {
    setenv(kNoSharedMemory, "1", 1);
    g_setNoSharedMemory = true;
  }
}

void endStartupTuning() {
  if (g_setNoSharedMemory) {
    // Qt's own readers of the environment take the same lock.
    qunsetenv(kNoSharedMemory);
    g_setNoSharedMemory = false;
  }
}

}  // namespace platform
