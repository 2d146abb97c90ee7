#pragma once
// Keeps a top-level window out of the taskbar and the pager. On X11 the
// window manager reads _NET_WM_STATE when the window is mapped and drops it
// when the window is withdrawn, so this is called before every show.
// Elsewhere it does nothing.

class QWindow;

void skipTaskbar(QWindow* window);
