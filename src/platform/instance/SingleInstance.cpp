#include "platform/instance/SingleInstance.h"

#include "platform/system/folders.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>

QString SingleInstance::lockPath(const QString& name) {
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty())
    return QDir(QFile::decodeName(runtime)).filePath(name);
  // Not the shared temporary folder: another user could make the name there
  // first and hold it. The per-user folder is ours alone.
  const QString folder = userTemporaryFolder(name);
  if (folder.isEmpty())
    return {};
  return folder + QLatin1Char('/') + name + QStringLiteral(".lock");
}

SingleInstance::SingleInstance(const QString& name) {
  const QString where = lockPath(name);
  if (where.isEmpty())
    return;
  const QByteArray path = QFile::encodeName(where);
  // O_NOFOLLOW: in a shared folder the name must not lead us elsewhere.
  m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (m_fd < 0)
    return;
  int rc;
  do {
    rc = ::flock(m_fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0 && errno == EWOULDBLOCK)
    m_first = false;
}

SingleInstance::~SingleInstance() {
  if (m_fd >= 0)
    ::close(m_fd);
}
