#pragma once
// The program's pictures, painted in code: the tray icons, the start/stop
// button, the eagle of the main window and the menu items' pictures.

#include <QIcon>
#include <QPixmap>

namespace pictures {

// 0: stopped, 1: playing.
QIcon trayIcon(int index);

// The program's own icon (the playing tray icon) painted at size x size,
// for the desktop's menus and launchers.
QPixmap programIcon(int size);

// 0: the stop picture (shown while playing), 1: the start picture.
QPixmap startStop(int index);

// The little eagle beside the status, 28 x 28.
QPixmap orzelek();

// The station's logo for the notice windows: a white "Z" on a blue disc with
// two radio waves, scaled into width x height.
QPixmap stationLogo(int width, int height);

enum class MenuPicture { StartStop, Window, Extras, Schedule, Call, Copy, Settings, About, Chat, Quit };
QIcon menuIcon(MenuPicture picture);

}  // namespace pictures
