#pragma once
// Window-manager requests for a window that draws its own title bar.

class QWidget;

namespace skory {

// Keeps `window` above all others, or returns it to the normal order,
// without hiding or re-creating it.
void setStaysOnTop(QWidget* window, bool onTop);

// Lets the window manager move `window` with the mouse, as if its title bar
// were dragged; called from a mouse press.
void startMove(QWidget* window);

}  // namespace skory
