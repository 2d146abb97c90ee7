/*
 * Both functions open the path once and then check and use only that descriptor, so replacing the
 * file at the path in between cannot swap in another one.
 */
#include "platform/system/executablefile.h"

#include "platform/system/fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace {

using platform::Fd;

bool regularFile(int fd, struct stat* info) {
  return ::fstat(fd, info) == 0 && S_ISREG(info->st_mode);
}

}  // namespace

std::optional<QByteArray> readRegularFileNoFollow(const QString& path, qint64 maxBytes) {
  const Fd fd(::open(QByteArray(path.toLocal8Bit()).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  // The descriptor is tested first, and st_size is read only after fstat has filled the structure.
  if (fd.get() < 0 || !regularFile(fd.get(), &info) || info.st_size > maxBytes)
    return std::nullopt;
  QByteArray content(qsizetype(info.st_size), Qt::Uninitialized);
  qsizetype done = 0;
  // A read may return less than asked, so it repeats until the size taken at the start is reached;
  // bytes appended later are ignored.
  while (done < content.size()) {
    const ssize_t n = ::read(fd.get(), content.data() + done, size_t(content.size() - done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return std::nullopt;  // an error, or the file shrank while we read it
    done += n;
  }
  return content;
}

bool makeExecutableNoFollow(const QString& path) {
  const Fd fd(::open(QByteArray(path.toLocal8Bit()).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  return fd.get() >= 0 && regularFile(fd.get(), &info) && ::fchmod(fd.get(), S_IRWXU) == 0;
}
