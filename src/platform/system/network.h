#pragma once
// Whether the system reports an internet connection, from Qt's network
// information backend (NetworkManager on Linux). When no backend can tell,
// the connection is taken to exist, so nothing is refused on a guess.
// Call on the main thread, with a QCoreApplication.

bool internetReachable();
