#include "platform/settings/settingsfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStringDecoder>
#include <QStringList>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kLockTimeoutMs = 5000;
constexpr int kStaleLockMs = 2000;
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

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

// The lines of an INI file as QSettings reads them: a line ends at a line
// break, or at a ';' outside double quotes, which starts a comment to the
// end of the line; a backslash takes the next character with it. QSettings
// reports a format error for a "[" line without "]" and for a line that is
// neither a comment nor holds an "=" outside quotes. It reports it only when
// it reads the file, not when it serves the file from its cache, so the
// check is ours, made on the bytes every time.
bool wellFormedLines(QByteArrayView text) {
  const qsizetype size = text.size();
  qsizetype i = 0;
  while (i < size) {
    const char first = text[i];
    if (first == ' ' || first == '\t' || first == '\r' || first == '\n') {
      ++i;
      continue;
    }
    if (first == ';') {
      while (i < size && text[i] != '\n' && text[i] != '\r') {
        ++i;
      }
      continue;
    }
    const qsizetype start = i;
    bool inQuotes = false;
    bool equals = false;
    for (; i < size; ++i) {
      const char c = text[i];
      if (c == '\\') {
        ++i;
        const bool breakPair = i + 1 < size && ((text[i] == '\n' && text[i + 1] == '\r') ||
                                                (text[i] == '\r' && text[i + 1] == '\n'));
        i += breakPair ? 1 : 0;
      } else if (c == '"') {
        inQuotes = !inQuotes;
      } else if (!inQuotes && (c == '\n' || c == '\r' || c == ';')) {
        break;
      } else if (!inQuotes && c == '=') {
        equals = true;
      }
    }
    const QByteArrayView line = text.sliced(start, std::min(i, size) - start);
    if (first == '[' ? !line.contains(']') : !equals) {
      return false;
    }
  }
  return true;
}

// QSettings skips what it cannot parse when reading but then refuses to save;
// a file holding anything but UTF-8 lines of sections, ";" comments and
// "name=value" is taken as damaged (a foreign or half-written file) rather
// than read in part.
bool wellFormedIni(QByteArray content) {
  if (content.startsWith(kByteOrderMark)) {
    content.remove(0, 3);  // a byte order mark left by an editor
  }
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
  return wellFormedLines(content);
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

SettingsFile::SettingsFile(const QString& keyPath)
    : m_path(pathForKey(keyPath)) {}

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
  if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
    return false;
  }
  // The same lock QSettings takes, so writers in other processes wait. A
  // writer killed while creating it leaves a lock without an owner's pid,
  // which only its age shows to be stale; a write takes milliseconds.
  QLockFile lock(m_path + QStringLiteral(".lock"));
  lock.setStaleLockTime(kStaleLockMs);
  if (!lock.tryLock(kLockTimeoutMs)) {
    return false;
  }
  // Taken before an unreadable file is set aside: QSettings still holds what
  // it read of that one under the same name.
  const QDateTime replaced = QFileInfo(m_path).lastModified();
  {
    const QSettings probe(m_path, QSettings::IniFormat);
    if (unreadable(m_path, probe) && !setAsideUnreadable()) {
      return false;
    }
  }
  return writeThroughScratchCopy(name, value, replaced);
}

// QSettings keeps a process-wide cache of each file with the changes not yet
// saved; a failed save would leave them there for every later read and
// write. So the change is made in a scratch copy beside the file, saved
// there, and renamed over the file only when complete.
bool SettingsFile::writeThroughScratchCopy(const QString& name, const QString& value,
                                           const QDateTime& replaced) const {
  QTemporaryFile scratch(m_path + QStringLiteral(".XXXXXX"));
  if (!scratch.open()) {
    return false;
  }
  QFile current(m_path);
  if (current.exists()) {
    if (!current.open(QIODevice::ReadOnly)) {
      return false;
    }
    QByteArray content = current.readAll();
    if (content.startsWith(kByteOrderMark)) {
      content.remove(0, 3);  // QSettings reads past it but fails to save after it
    }
    if (scratch.write(content) < 0) {
      return false;
    }
  }
  if (!scratch.flush()) {
    return false;
  }
  {
    QSettings settings(scratch.fileName(), QSettings::IniFormat);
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
    if (settings.status() != QSettings::NoError) {
      return false;
    }
  }
  // Some keys a hand edit can leave (a lone "/" in a section) QSettings saves
  // in a form it cannot read back: such a file never replaces a readable one.
  QFile saved(scratch.fileName());
  if (!saved.open(QIODevice::ReadOnly) || !wellFormedIni(saved.readAll())) {
    return false;
  }
  stampLaterThan(scratch.fileName(), replaced);
  if (std::rename(QFile::encodeName(scratch.fileName()).constData(), QFile::encodeName(m_path).constData()) !=
      0) {
    return false;
  }
  scratch.setAutoRemove(false);
  return true;
}

// QSettings also keeps every file it has read in that cache and reads it
// again only when its size or its modification time, to the millisecond,
// differs from what it saw. A file system's clock moves in ticks of several
// milliseconds (seconds on some), so two writes of values of the same length
// in one tick would leave every later read in this process with the first.
// Each new version therefore gets a modification time later than the one it
// replaces, or than the unreadable one set aside before it; a change made
// elsewhere is noticed as before.
void SettingsFile::stampLaterThan(const QString& next, const QDateTime& previous) {
  if (!previous.isValid()) {
    return;
  }
  // A millisecond where the file system keeps finer times; whole seconds or
  // two where it keeps only those.
  for (const qint64 step : {1, 1000, 2000}) {
    if (QFileInfo(next).lastModified() > previous) {
      return;
    }
    QFile file(next);
    if (!file.open(QIODevice::ReadWrite) ||
        !file.setFileTime(previous.addMSecs(step), QFileDevice::FileModificationTime)) {
      return;
    }
  }
}

bool SettingsFile::setAsideUnreadable() const {
  QString aside = m_path + QStringLiteral(".broken");
  for (int n = 1; QFileInfo::exists(aside); ++n) {
    aside = m_path + QStringLiteral(".broken.") + QString::number(n);
  }
  return QFile::rename(m_path, aside) || QDir().rename(m_path, aside);
}
