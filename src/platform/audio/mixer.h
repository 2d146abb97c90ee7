#pragma once
// The engine's output thread: mixes every playing stream, period by period,
// and writes the mix to the output, which sets the pace. Sleeps while
// nothing plays. When the output fails (the sound server went away), the
// mix goes nowhere at the clock's pace, never in a busy loop, and the output
// is opened again once a second until it is back.

#include "platform/audio/audiooutput.h"
#include "platform/audio/pacer.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace audio {

class Stream;

class Mixer {
public:
  // onDrained runs on the mixer's thread for a self-freeing stream that has
  // played to its end.
  using OutputFactory = std::function<std::unique_ptr<AudioOutput>()>;
  Mixer(std::unique_ptr<AudioOutput> output, OutputFactory reopen,
        std::function<void(StreamHandle)> onDrained);
  ~Mixer();  // ends the thread
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  void add(const std::shared_ptr<Stream>& stream);
  void remove(const Stream* stream);
  // Takes a freed (aborted) stream and destroys it on the mixer's thread, so
  // that freeing never waits for a thread, not even from a callback that
  // runs on the stream's own demux thread.
  void retire(std::shared_ptr<Stream> stream);
  int latencyFrames() const { return m_latency; }
  // Any thread: how long the output has been gone, in ms; 0 while it works.
  std::int64_t outputLostMs() const;

private:
  static constexpr int kPeriodFrames = 4410;  // 100 ms: fewer wake-ups, less CPU

  void run();
  bool waitForStreams(std::vector<std::shared_ptr<Stream>>& active);
  void destroyRetired();
  void mixPeriod(const std::vector<std::shared_ptr<Stream>>& active);
  void writeOut();

  std::unique_ptr<AudioOutput> m_output;  // mixer's thread only; null while the device is gone
  OutputFactory m_reopen;
  Pacer m_pacer{kRate};       // mixer's thread only; paces the mix while the output is gone
  int m_periodsToReopen = 0;  // mixer's thread only
  std::atomic<std::int64_t> m_lostAt{
      0};  // steady-clock ms when the output failed, 0 when working; mixer's thread
  std::function<void(StreamHandle)> m_onDrained;
  std::vector<float> m_mix;  // mixer's thread only

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::vector<std::shared_ptr<Stream>> m_streams;  // guarded by m_mutex; written by the caller
  std::vector<std::shared_ptr<Stream>> m_retired;  // guarded by m_mutex; written by any thread
  bool m_quit = false;                             // guarded by m_mutex
  std::atomic<int> m_latency{0};                   // written by the mixer's thread
  std::thread m_thread;
};

}  // namespace audio
