#pragma once
// The user's folders.

#include <QString>

// The program's own temporary folder, without a trailing separator:
// `programName` under $XDG_CACHE_HOME (~/.cache when that is unset or not
// absolute). Created when missing; it must be the user's own, and is kept
// private to the user (mode 700), since a shared folder would let others
// plant or read the files kept there. The empty text when it cannot be made
// so.
QString userTemporaryFolder(const QString& programName);

// The user's documents folder (XDG user dirs), without a trailing separator.
QString documentsFolder();
