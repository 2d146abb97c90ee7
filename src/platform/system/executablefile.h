#pragma once
// A downloaded program file: read and made executable without following a
// symbolic link at its path, so a link planted there cannot redirect either.

#include <QByteArray>
#include <QString>
#include <optional>

// The content of the regular file at `path`, if it is one (not a link), at
// most `maxBytes` long and readable.
std::optional<QByteArray> readRegularFileNoFollow(const QString& path, qint64 maxBytes);

// Makes the regular file at `path` (not a link) readable, writable and
// executable by its owner only. False when it is no such file or the mode
// cannot be set.
bool makeExecutableNoFollow(const QString& path);
