#pragma once
// The engine's output thread: mixes every playing stream, period by period,
// and writes the mix to the output, which sets the pace. Sleeps while
// nothing plays.

#include "platform/audio/audiooutput.h"

#include <atomic>
#include <condition_variable>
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
  Mixer(std::unique_ptr<AudioOutput> output, std::function<void(StreamHandle)> onDrained);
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

private:
  static constexpr int kPeriodFrames = 4410;  // 100 ms: fewer wake-ups, less CPU

  void run();
  bool waitForStreams(std::vector<std::shared_ptr<Stream>>& active);
  void destroyRetired();
  void mixPeriod(const std::vector<std::shared_ptr<Stream>>& active);

  std::unique_ptr<AudioOutput> m_output;  // mixer's thread only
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
