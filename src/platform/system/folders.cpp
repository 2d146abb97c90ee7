#include "folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString temporaryFolder() {
  const QString path = QDir::tempPath();
  if (QFileInfo(path).isDir() || QDir().mkpath(path)) {
    return path;
  }
  return QStringLiteral("/tmp");
}

QString documentsFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}
