/*
 * Lays out a folder tree under one temporary root, builds the environment that points a child
 * process into it, and reads and writes the INI settings file there, so a test can prepare
 * settings before the program starts and check them afterwards.
 */
#include "Sandbox.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace e2e {

Sandbox::Sandbox()
    : m_root(QDir::tempPath() + QStringLiteral("/eterofon-e2e.XXXXXX")) {
  // tempDir() lies inside the cache folder, so its mkpath also makes the folder XDG_CACHE_HOME
  // names; TMPDIR is the separate "tmp".
  for (const QString& dir :
       {home(), configHome(), runtimeDir(), stateHome(), tempDir(), m_root.filePath(QStringLiteral("tmp"))})
    QDir().mkpath(dir);
  // The XDG rules ask for a runtime folder that only its owner can enter (0700).
  QFile::setPermissions(runtimeDir(),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString Sandbox::home() const {
  return m_root.filePath(QStringLiteral("home"));
}
QString Sandbox::configHome() const {
  return m_root.filePath(QStringLiteral("config"));
}
QString Sandbox::runtimeDir() const {
  return m_root.filePath(QStringLiteral("runtime"));
}
QString Sandbox::stateHome() const {
  return m_root.filePath(QStringLiteral("state"));
}
QString Sandbox::tempDir() const {
  return m_root.filePath(QStringLiteral("cache/Eterofon"));
}

QProcessEnvironment Sandbox::environment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), home());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
  env.insert(QStringLiteral("XDG_STATE_HOME"), stateHome());
  env.insert(QStringLiteral("XDG_CACHE_HOME"), m_root.filePath(QStringLiteral("cache")));
  env.insert(QStringLiteral("TMPDIR"), m_root.filePath(QStringLiteral("tmp")));
  return env;
}

QString Sandbox::settingsFile() const {
  return QDir(configHome()).filePath(QStringLiteral("Eterofon.conf"));
}

QString Sandbox::setting(const QString& name) const {
  const QSettings file(settingsFile(), QSettings::IniFormat);
  const QStringList keys = file.allKeys();
  // Keys are compared one by one, so the lookup does not depend on whether QSettings itself minds
  // case; the first match wins.
  for (const QString& key : keys) {
    if (key.compare(name, Qt::CaseInsensitive) == 0)
      return file.value(key).toString();
  }
  return {};
}

void Sandbox::setSetting(const QString& name, const QVariant& value) {
  QSettings file(settingsFile(), QSettings::IniFormat);
  file.setValue(name, value.toString());
  // Written out now, so a program started next reads it.
  file.sync();
}

}  // namespace e2e
