#include "platform/system/folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString temporaryFolder() {
  const QString fromEnvironment = qEnvironmentVariable("TMPDIR");
  if (QDir::isAbsolutePath(fromEnvironment) && QFileInfo(fromEnvironment).isDir()) {
    return QDir::cleanPath(fromEnvironment);
  }
  const QString fallback = QStringLiteral("/tmp");
  if (!QFileInfo(fallback).isDir()) {
    QDir().mkpath(fallback);
  }
  return fallback;
}

QString documentsFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}
