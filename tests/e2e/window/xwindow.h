#pragma once
// X11 facts and input for the end-to-end tests, through xwininfo, xprop,
// xdotool and ImageMagick's import.

#include <QImage>
#include <QRect>
#include <QString>

namespace xwindow {

// Where a window is on the screen and whether it is mapped.
QRect geometry(const QString& id);
bool isViewable(const QString& id);

// The program's main window (341 x 180, the one with the title bar) and its
// icon in the tray; empty when not found.
QString mainWindow(qint64 pid);
QString trayIcon(qint64 pid);
// Mapped windows of the program that the window manager does not manage
// (pop-up menus, tool tips).
int popupCount(qint64 pid);

bool hasState(const QString& id, const QString& atom);

void click(const QPoint& at, int button = 1, int repeat = 1);
void key(const QString& name);
void wheel(const QPoint& at, bool up, int steps);
void drag(const QPoint& from, const QPoint& to);

// The screen's area `area`, as seen now.
QImage grab(const QRect& area);

}  // namespace xwindow
