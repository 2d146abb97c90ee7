#pragma once
// The record's time stamp: "yyyy-MM-dd HH:mm:ss" in local time.

class RecordText;

namespace LocalTime {

// Asks the C library for the local time and remembers the zone's offset.
// Not for signal handlers.
void append(RecordText& text) noexcept;

// Applies the offset remembered by the last append() (or by remember())
// to the clock: no lock, no allocation, fit for a signal handler.
void appendFromSignal(RecordText& text) noexcept;

// Remembers the current offset from UTC for appendFromSignal().
void remember() noexcept;

}  // namespace LocalTime
