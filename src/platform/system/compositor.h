#pragma once
// Whether the desktop draws drop shadows under windows: on X11 a compositing
// manager owns the _NET_WM_CM_S<screen> selection; Wayland compositors always
// composite; without a display there are no shadows.

bool compositingManagerRunning();
