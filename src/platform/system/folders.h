#pragma once
// The user's folders.

#include <QString>

// The temporary folder, without a trailing separator: $TMPDIR (or /tmp).
// A temporary folder that does not exist is created; when that fails, /tmp.
QString temporaryFolder();

// The user's documents folder (XDG user dirs), without a trailing separator.
QString documentsFolder();
