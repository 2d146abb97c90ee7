#include "settingsfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>
#include <QStringList>

namespace {

QString configHome() {
  const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) {
    return xdg;
  }
  return QDir::homePath() + QStringLiteral("/.config");
}

// The key path as relative folder names; empty, "." and ".." parts are
// dropped so the file always stays inside the configuration folder.
QString relativeFileName(const QString& keyPath) {
  QStringList parts;
  const QStringList raw = QString(keyPath).replace(u'\\', u'/').split(u'/');
  for (const QString& part : raw) {
    if (!part.isEmpty() && part != u"." && part != u"..") {
      parts.append(part);
    }
  }
  if (parts.isEmpty()) {
    parts.append(QStringLiteral("Eterofon"));
  }
  return parts.join(u'/') + QStringLiteral(".conf");
}

// Every spelling of the name present at the top level of the file.
QStringList spellingsOf(const QSettings& settings, const QString& name) {
  QStringList found;
  const QStringList keys = settings.childKeys();
  for (const QString& key : keys) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) {
      found.append(key);
    }
  }
  return found;
}

bool wellFormedLine(QByteArrayView line) {
  line = line.trimmed();
  return line.isEmpty() || line.startsWith(';') || line.startsWith('#') ||
         (line.startsWith('[') && line.endsWith(']')) || line.contains('=');
}

// QSettings skips what it cannot parse; a file holding anything but UTF-8
// lines of sections, comments and "name=value" is taken as damaged (a
// foreign or half-written file) rather than read in part.
bool wellFormedIni(const QByteArray& content) {
  for (const char c : content) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 && c != '\t' && c != '\r' && c != '\n') {
      return false;
    }
  }
  QStringDecoder decoder(QStringDecoder::Utf8);
  [[maybe_unused]] const QString text = decoder(content);
  if (decoder.hasError()) {
    return false;
  }
  for (const QByteArray& line : content.split('\n')) {
    if (!wellFormedLine(line)) {
      return false;
    }
  }
  return true;
}

// True when a file is there but cannot be used as a settings file.
bool unreadable(const QString& path, const QSettings& settings) {
  const QFileInfo info(path);
  if (!info.exists()) {
    return false;
  }
  if (!info.isFile() || settings.status() != QSettings::NoError) {
    return true;
  }
  QFile file(path);
  return !file.open(QIODevice::ReadOnly) || !wellFormedIni(file.readAll());
}

}  // namespace

SettingsFile::SettingsFile(const QString& keyPath) : m_path(pathForKey(keyPath)) {}

QString SettingsFile::pathForKey(const QString& keyPath) {
  return configHome() + u'/' + relativeFileName(keyPath);
}

std::optional<QVariant> SettingsFile::read(const QString& name) const {
  const QSettings settings(m_path, QSettings::IniFormat);
  if (unreadable(m_path, settings)) {
    return std::nullopt;
  }
  const QStringList spellings = spellingsOf(settings, name);
  if (spellings.isEmpty()) {
    return std::nullopt;
  }
  // With two spellings left by a hand edit, the exact one wins.
  const QString chosen = spellings.contains(name) ? name : spellings.first();
  return settings.value(chosen);
}

bool SettingsFile::write(const QString& name, const QString& value) const {
  {
    const QSettings probe(m_path, QSettings::IniFormat);
    if (unreadable(m_path, probe) && !setAsideUnreadable()) {
      return false;
    }
  }
  QSettings settings(m_path, QSettings::IniFormat);
  settings.setAtomicSyncRequired(true);
  const QStringList spellings = spellingsOf(settings, name);
  const QString target = spellings.isEmpty() ? name : spellings.first();
  for (const QString& other : spellings) {
    if (other != target) {
      settings.remove(other);
    }
  }
  settings.setValue(target, value);
  settings.sync();
  return settings.status() == QSettings::NoError;
}

bool SettingsFile::setAsideUnreadable() const {
  QString aside = m_path + QStringLiteral(".broken");
  for (int n = 1; QFileInfo::exists(aside); ++n) {
    aside = m_path + QStringLiteral(".broken.") + QString::number(n);
  }
  return QFile::rename(m_path, aside) || QDir().rename(m_path, aside);
}
