#pragma once
// The settings store on disk: one INI file per key path, read and written
// through QSettings. Every call opens the file, does one read or one write
// and closes it again, so nothing is cached and a hand edit is seen at the
// next read. Names are matched without regard to case.
//
// Location: $XDG_CONFIG_HOME/<key path>.conf, with "\" in the key path
// taken as a folder separator ($HOME/.config when XDG_CONFIG_HOME is unset
// or not absolute). The key "Eterofon" gives ~/.config/Eterofon.conf.
//
// Writes are atomic (a complete copy renamed over the old file) and take the
// file's lock ("<file>.lock"), so writers in two processes do not interleave.
// Each new version is stamped later than the one it replaces, so a read in
// this process never gets an earlier value from QSettings' cache.
// A file that
// cannot be read or parsed reads as empty; before the first write over it,
// it is moved aside to "<file>.broken" (or "<file>.broken.N") so nothing is
// lost.

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

class SettingsFile {
public:
  explicit SettingsFile(const QString& keyPath);

  const QString& path() const { return m_path; }

  // The stored value as QSettings gives it (a QString for plain values, a
  // QStringList for comma lists), or nothing when the value is missing or
  // the file cannot be read.
  std::optional<QVariant> read(const QString& name) const;

  // Stores the text under the name's existing spelling (any other spelling
  // is removed) and syncs; false when the file could not be written.
  bool write(const QString& name, const QString& value) const;

  // The file that a key path maps to.
  static QString pathForKey(const QString& keyPath);

private:
  bool setAsideUnreadable() const;
  bool writeThroughScratchCopy(const QString& name, const QString& value, const QDateTime& replaced) const;
  static void stampLaterThan(const QString& next, const QDateTime& replaced);

  QString m_path;
};
