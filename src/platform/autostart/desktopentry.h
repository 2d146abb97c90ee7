#pragma once
// The autostart entry of the desktop session: a Desktop Entry file
// "<name>.desktop" in $XDG_CONFIG_HOME/autostart (~/.config when unset).
// The session starts every program whose entry is there, running its Exec=
// command line.

#include <QString>
#include <QStringList>

#include <optional>

namespace autostart {

// The Exec= value that runs `arguments` (the program first): an argument
// holding a blank of any kind or another reserved character is put in double quotes
// with '"', '`', '$' and '\' escaped; '%' is doubled; then the value gets the
// escapes of a Desktop Entry string ("\\", "\n", "\t", "\r").
QString execValue(const QStringList& arguments);

// The arguments an Exec= value runs, undoing execValue. Nothing for an
// unterminated quote, a dangling escape or a field code such as "%f".
std::optional<QStringList> execArguments(const QString& value);

// $XDG_CONFIG_HOME/autostart/<name>.desktop.
QString entryPath(const QString& name);

// The text of a valid entry named `name` that runs `command`.
QString entryText(const QString& name, const QStringList& command);

// Writes the entry atomically, creating the folder. The empty text on
// success, else a Polish message.
QString writeEntry(const QString& name, const QStringList& command);

// Removes the entry; a missing entry is no error. The empty text on
// success, else a Polish message.
QString removeEntry(const QString& name);

// The arguments the entry of this text runs: its [Desktop Entry] group's
// Exec= value; nothing when that is missing or malformed, or the entry is
// hidden.
std::optional<QStringList> entryCommand(const QString& text);

// True when the entry exists, is not hidden, and its Exec= runs exactly
// `command`.
bool entryRuns(const QString& name, const QStringList& command);

}  // namespace autostart
