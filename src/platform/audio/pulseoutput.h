#pragma once
// PulseAudio playback through the asynchronous API, driven by the thread that
// writes: the object owns a plain main loop and runs it only inside write(),
// flush() and latencyFrames(), so PulseAudio has no thread of its own here and
// nothing is handed between threads. Opened on one thread, it may then be used
// on another, never on two at once.

#include "platform/audio/audiooutput.h"

#include <chrono>
#include <cstddef>
#include <functional>

struct pa_context;
struct pa_mainloop;
struct pa_stream;

namespace audio {

class PulseOutput : public AudioOutput {
public:
  PulseOutput() = default;
  ~PulseOutput() override;
  PulseOutput(const PulseOutput&) = delete;
  PulseOutput& operator=(const PulseOutput&) = delete;

  // Connects and sets up the stream; false when no server answers in time.
  bool open();
  // Blocks until the server has room, so the server paces the caller; false
  // when the connection is gone or the server has not asked for data within
  // a bounded time.
  bool write(const float* samples, int frames) override;
  void flush() override;
  // From the stream's interpolated timing, without a round trip.
  int latencyFrames() override;

private:
  using Clock = std::chrono::steady_clock;

  // The connection or the stream has failed (or was never made).
  bool broken() const;
  // Runs the loop until `done` holds (true), the connection fails or
  // `deadline` passes (false).
  bool runUntil(const std::function<bool()>& done, Clock::time_point deadline);
  // Dispatches what is already there and sends what is queued, without waiting.
  void runPending();
  bool settled() const;
  bool answers();
  std::size_t writable() const;
  std::size_t waitForRoom(std::size_t wanted);
  void close();

  pa_mainloop* m_loop = nullptr;
  pa_context* m_context = nullptr;
  pa_stream* m_stream = nullptr;
  std::size_t m_chunkBytes = 0;  // the most the server takes at once (its target length)
  int m_latency = 0;             // the last known latency, in frames
};

}  // namespace audio
