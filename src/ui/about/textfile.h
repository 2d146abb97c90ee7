#pragma once
// The program's own texts beside the executable (the documentation and the
// version history): read as UTF-8, or as Windows-1250 when the bytes are not
// valid UTF-8, as older copies of these files were written.

#include <QByteArray>
#include <QString>

#include <optional>

namespace programtext {

// The bytes as text: UTF-8 (a leading byte-order mark dropped) when valid,
// else Windows-1250.
QString decode(const QByteArray& bytes);

// The file's text, or nothing when it is missing or cannot be read.
std::optional<QString> read(const QString& path);

// The documentation's path: the executable's path with its extension
// changed to ".txt" (added when it has none).
QString documentationPath(const QString& executable);
// "historia.txt" in the executable's folder.
QString historyPath(const QString& executable);

}  // namespace programtext
