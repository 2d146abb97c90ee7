#include "platform/audio/mixer.h"

#include "platform/audio/stream.h"

#include <algorithm>

namespace audio {

Mixer::Mixer(std::unique_ptr<AudioOutput> output, std::function<void(StreamHandle)> onDrained)
    : m_output(std::move(output)),
      m_onDrained(std::move(onDrained)),
      m_mix(static_cast<std::size_t>(kPeriodFrames) * kChannels) {
  m_thread = std::thread([this] { run(); });
}

Mixer::~Mixer() {
  {
    std::lock_guard lock(m_mutex);
    m_quit = true;
  }
  m_wake.notify_all();
  m_thread.join();
  destroyRetired();
}

void Mixer::retire(std::shared_ptr<Stream> stream) {
  {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_streams, [&stream](const auto& s) { return s == stream; });
    m_retired.push_back(std::move(stream));
  }
  m_wake.notify_all();
}

void Mixer::destroyRetired() {
  std::vector<std::shared_ptr<Stream>> retired;
  {
    std::lock_guard lock(m_mutex);
    retired.swap(m_retired);
  }
  retired.clear();  // joins their demux threads, which the abort has ended
}

void Mixer::add(const std::shared_ptr<Stream>& stream) {
  {
    std::lock_guard lock(m_mutex);
    if (std::find(m_streams.begin(), m_streams.end(), stream) == m_streams.end()) {
      m_streams.push_back(stream);
    }
  }
  m_wake.notify_all();
}

void Mixer::remove(const Stream* stream) {
  std::lock_guard lock(m_mutex);
  std::erase_if(m_streams, [stream](const auto& s) { return s.get() == stream; });
}

// Copies the playing streams; waits while there are none. False to quit.
bool Mixer::waitForStreams(std::vector<std::shared_ptr<Stream>>& active) {
  std::unique_lock lock(m_mutex);
  if (m_streams.empty() && !m_quit) {
    lock.unlock();
    m_output->flush();
    m_latency = 0;
    lock.lock();
    m_wake.wait(lock, [this] { return m_quit || !m_streams.empty() || !m_retired.empty(); });
  }
  active = m_streams;
  return !m_quit;
}

void Mixer::mixPeriod(const std::vector<std::shared_ptr<Stream>>& active) {
  std::fill(m_mix.begin(), m_mix.end(), 0.0f);
  for (const auto& stream : active) {
    if (!stream->drained()) {
      stream->mixInto(m_mix.data(), kPeriodFrames);
    }
  }
  for (float& s : m_mix) {
    s = std::clamp(s, -1.0f, 1.0f);
  }
  m_output->write(m_mix.data(), kPeriodFrames);
  m_latency = m_output->latencyFrames();
}

void Mixer::run() {
  std::vector<std::shared_ptr<Stream>> active;
  while (waitForStreams(active)) {
    destroyRetired();
    if (active.empty()) {
      continue;
    }
    mixPeriod(active);
    for (const auto& stream : active) {
      if (stream->drained()) {
        remove(stream.get());
        if (stream->autoFree()) {
          m_onDrained(stream->handle());
        }
      }
    }
    active.clear();
  }
}

}  // namespace audio
