#pragma once
// Settings of the process itself, made once at the very start, before the
// application object and any thread exist.

namespace platform {

// Has the X11 connection send window contents through the socket instead
// of shared memory, whose segment needs a round trip to the X server before
// every repaint. A setting the user has made in the environment is kept.
void tuneProcess();

// Once the application object has connected to the display, and before
// any thread of ours starts: takes back what tuneProcess put into the
// environment, so programs started from here (the browser, the installer,
// the autostart tool) do not inherit it. Only Qt's readers of the
// environment take the lock that guards this change.
void endStartupTuning();

}  // namespace platform
