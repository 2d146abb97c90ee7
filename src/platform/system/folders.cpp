/*
 * Finds the user's folders, and for the temporary one creates it, makes it private and checks its
 * owner before returning it.
 */
#include "platform/system/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

QString userTemporaryFolder(const QString& programName) {
  QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
  // An unset variable reads as empty, which is not absolute either.
  if (!QDir::isAbsolutePath(cache)) {
    cache = QDir::homePath() + QStringLiteral("/.cache");
  }
  const QString folder = QDir::cleanPath(cache + u'/' + programName);
  const QFileInfo info(folder);
  // The link test is separate because exists() follows links and is false for a dangling one.
  if (info.isSymLink() || (info.exists() && !info.isDir())) {
    return {};
  }
  if (!info.exists() && !QDir().mkpath(folder)) {
    return {};
  }
  constexpr QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                                QFileDevice::WriteUser | QFileDevice::ExeUser;
  // A new QFileInfo is needed, since `info` may predate the folder's creation.
  if (!QFile::setPermissions(folder, kPrivate) || QFileInfo(folder).ownerId() != ::getuid()) {
    return {};
  }
  return folder;
}

QString documentsFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}
