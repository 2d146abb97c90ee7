#pragma once
// The test desktop (scripts/testdesk.sh) as the tests see it.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace e2e {

// True when DISPLAY, the session bus and the notification capture are set.
bool desktopAvailable();

// Runs a program to its end (at most `timeoutMs`); its standard output, or
// nothing when it could not run or failed.
std::optional<QString> run(const QString& program, const QStringList& args, int timeoutMs = 10000);

// Polls `condition` every 20 ms until it holds or `timeoutMs` passes.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

// X windows of process `pid` whose title matches the regular expression
// `titlePattern` (xdotool's syntax), mapped or not.
QStringList windowsOf(qint64 pid, const QString& titlePattern);

// The window's title (_NET_WM_NAME, UTF-8).
QString windowTitle(const QString& windowId);

// Whether the X window is mapped (shown).
bool isWindowVisible(const QString& windowId);

}  // namespace e2e
