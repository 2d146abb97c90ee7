#pragma once
// Whether the system reports a working network connection, from Qt's network
// information backend (NetworkManager on Linux): anything but
// "disconnected", a local or site-only connection included. When no backend
// can tell, the connection is taken to exist, so nothing is refused on a guess.
// Call on the main thread, with a QCoreApplication.

bool internetReachable();
