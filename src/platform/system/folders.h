#pragma once
// The user's folders.

#include <QString>

// The temporary folder, without a trailing separator: $TMPDIR when it names
// a folder, else /tmp (created when it is missing).
QString temporaryFolder();

// The user's documents folder (XDG user dirs), without a trailing separator.
QString documentsFolder();
