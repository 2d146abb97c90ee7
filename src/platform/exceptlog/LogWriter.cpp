#include "platform/exceptlog/LogWriter.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Both written once by the installing thread before any record is written.
char g_path[PATH_MAX];
char g_stateFolder[PATH_MAX];  // set only when the file lives there

// Held by the thread whose record is being composed and written.
std::atomic_flag g_writing = ATOMIC_FLAG_INIT;
// How long (in milliseconds) a signal handler waits for the lock before it
// writes without it.
constexpr int kSignalTries = 200;

bool copyJoined(char* target, const char* first, const char* second, const char* third) noexcept {
  const std::size_t a = std::strlen(first), b = std::strlen(second), c = std::strlen(third);
  if (a + b + c >= PATH_MAX)
    return false;
  std::memcpy(target, first, a);
  std::memcpy(target + a, second, b);
  std::memcpy(target + a + b, third, c);
  target[a + b + c] = '\0';
  return true;
}

// The executable's path; "" when the system does not tell.
void executablePath(char* path) noexcept {
  const ssize_t length = readlink("/proc/self/exe", path, PATH_MAX - 1);
  path[length > 0 ? length : 0] = '\0';
  // An executable replaced while it runs (an update) is reported so.
  static const char kDeleted[] = " (deleted)";
  const std::size_t n = std::strlen(path), d = sizeof kDeleted - 1;
  if (n > d && std::strcmp(path + n - d, kDeleted) == 0)
    path[n - d] = '\0';
}

// Replaces the extension of the file name (or appends one) with ".log".
void changeExtension(char* path) noexcept {
  char* name = std::strrchr(path, '/');
  name = name ? name + 1 : path;
  char* dot = std::strrchr(name, '.');
  if (dot && dot != name)
    *dot = '\0';
  if (std::strlen(path) + 4 < PATH_MAX)
    std::strcat(path, ".log");
}

bool folderWritable(const char* filePath) noexcept {
  char folder[PATH_MAX];
  std::strcpy(folder, filePath);
  char* slash = std::strrchr(folder, '/');
  if (!slash)
    return false;
  slash[slash == folder ? 1 : 0] = '\0';
  return faccessat(AT_FDCWD, folder, W_OK, AT_EACCESS) == 0;
}

void chooseStateFolder() noexcept {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') {
    copyJoined(g_stateFolder, state, "/eterofon", "");
    return;
  }
  const char* home = std::getenv("HOME");
  copyJoined(g_stateFolder, home && home[0] == '/' ? home : "/tmp", "/.local/state/eterofon", "");
}

// mkdir -p for the state folder; folders it creates are the user's alone.
void makeStateFolder() noexcept {
  char partial[PATH_MAX];
  std::strcpy(partial, g_stateFolder);
  for (char* p = partial + 1; *p; ++p) {
    if (*p != '/')
      continue;
    *p = '\0';
    mkdir(partial, 0700);
    *p = '/';
  }
  mkdir(partial, 0700);
}

void writeAll(int fd, const char* text, std::size_t size) noexcept {
  while (size > 0) {
    const ssize_t written = ::write(fd, text, size);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return;
    text += written;
    size -= static_cast<std::size_t>(written);
  }
}

int openLog() noexcept {
  const int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY;
  int fd = open(g_path, flags, 0644);
  if (fd < 0 && errno == ENOENT && g_stateFolder[0] != '\0') {
    makeStateFolder();
    fd = open(g_path, flags, 0644);
  }
  return fd;
}

}  // namespace

void LogWriter::choosePath() noexcept {
  char candidate[PATH_MAX];
  executablePath(candidate);
  if (candidate[0] == '\0')
    std::strcpy(candidate, "/eterofon");
  changeExtension(candidate);
  if (access(candidate, F_OK) == 0 || folderWritable(candidate)) {
    std::strcpy(g_path, candidate);
    return;
  }
  chooseStateFolder();
  copyJoined(g_path, g_stateFolder, std::strrchr(candidate, '/'), "");
}

const char* LogWriter::path() noexcept {
  return g_path;
}

void LogWriter::lock(bool fromSignal) noexcept {
  for (int tries = 0; g_writing.test_and_set(std::memory_order_acquire); ++tries) {
    if (fromSignal && tries >= kSignalTries)
      return;
    const timespec pause{0, 1000000};
    if (fromSignal || tries >= 100)
      nanosleep(&pause, nullptr);
    else
      sched_yield();
  }
}

void LogWriter::unlock() noexcept {
  g_writing.clear(std::memory_order_release);
}

void LogWriter::write(const char* text, std::size_t size) noexcept {
  const int savedErrno = errno;
  writeAll(STDERR_FILENO, text, size);
  if (g_path[0] != '\0') {
    const int fd = openLog();
    if (fd >= 0) {
      writeAll(fd, text, size);
      close(fd);
    }
  }
  errno = savedErrno;
}
