#pragma once
// What the test desktop's null sink plays, recorded from its monitor
// ($ETEROFON_PULSE_MONITOR) with parec.

namespace e2e {

// Root mean square of what the null sink plays during `ms`, on a 0..32767
// scale; -1 when nothing could be recorded.
double soundLevel(int ms = 700);

// Sound is heard when one of a few short recordings is clearly above silence.
bool heard();

// Silence: a recording stays near zero.
bool silent();

}  // namespace e2e
