#pragma once
// A file descriptor that is closed when it goes out of scope.

#include <unistd.h>

namespace platform {

class Fd {
public:
  explicit Fd(int fd)
      : m_fd(fd) {}
  ~Fd() {
    if (m_fd >= 0)
      ::close(m_fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return m_fd; }

private:
  int m_fd;
};

}  // namespace platform
