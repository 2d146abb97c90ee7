#pragma once
// A private home for one run of the program: HOME, XDG_CONFIG_HOME,
// XDG_RUNTIME_DIR, XDG_STATE_HOME, XDG_CACHE_HOME and TMPDIR all inside one
// temporary folder, removed at the end. The settings file is
// <config>/Eterofon.conf (INI); its names are matched without regard to case.

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

namespace e2e {

class Sandbox {
public:
  Sandbox();

  bool isValid() const { return m_root.isValid(); }
  QString path() const { return m_root.path(); }
  QString home() const;
  QString configHome() const;
  QString runtimeDir() const;
  QString stateHome() const;
  QString tempDir() const;

  // The caller's environment (the test desktop's) with the private folders.
  QProcessEnvironment environment() const;

  QString settingsFile() const;
  // The stored value as text, or a null string when it is missing.
  QString setting(const QString& name) const;
  // Stores a value (an int or a text) as the program itself would.
  void setSetting(const QString& name, const QVariant& value);

private:
  QTemporaryDir m_root;
};

}  // namespace e2e
