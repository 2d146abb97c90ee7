/*
 * Mixes the playing streams, one period at a time, on a thread of its own and writes the result to
 * the output; without an output a pacer keeps the time. Other threads change the stream lists
 * under m_mutex, while the mixer works on a copy, so they need not wait for a write. Retired
 * streams are parked for the mixer thread to release.
 */
#include "platform/audio/mixer.h"

#include "platform/audio/stream.h"

#include <algorithm>
#include <chrono>

namespace audio {

namespace {

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

constexpr int kReopenPeriods = 10;  // one try a second

}  // namespace

Mixer::Mixer(std::unique_ptr<AudioOutput> output, OutputFactory reopen,
             std::function<void(StreamHandle)> onDrained)
    : m_output(std::move(output)),
      m_reopen(std::move(reopen)),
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
  // Only after the join, for streams retired too late for the loop to release.
  destroyRetired();
}

void Mixer::retire(std::shared_ptr<Stream> stream) {
  {
    std::lock_guard lock(m_mutex);
    // A period in progress may still hold the stream in its copy, so it can be mixed once more
    // after this returns.
    std::erase_if(m_streams, [&stream](const auto& s) { return s == stream; });
    m_retired.push_back(std::move(stream));
  }
  m_wake.notify_all();
}

void Mixer::destroyRetired() {
  std::vector<std::shared_ptr<Stream>> retired;
  {
    std::lock_guard lock(m_mutex);
    // Swapped out so that the joins happen without the lock.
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
    if (m_output) {
      m_output->flush();
    }
    m_latency = 0;
    lock.lock();
    // Retired streams also end the wait; run() then releases them, finds nothing to mix and comes
    // back.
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
    // Sums can leave the range: two samples of 0.7 make 1.4, cut to 1.0.
    s = std::clamp(s, -1.0f, 1.0f);
  }
  writeOut();
}

std::int64_t Mixer::outputLostMs() const {
  const std::int64_t lostAt = m_lostAt;
  // 0 means "not lost", so a loss within the current millisecond reports 1.
  return lostAt == 0 ? 0 : std::max<std::int64_t>(1, nowMs() - lostAt);
}

// Writes the period; without an output, waits the period's length instead
// and now and then tries to open the output again.
void Mixer::writeOut() {
  if (!m_output && --m_periodsToReopen <= 0) {
    m_periodsToReopen = kReopenPeriods;
    m_output = m_reopen ? m_reopen() : nullptr;
  }
  if (m_output && m_output->write(m_mix.data(), kPeriodFrames)) {
    m_lostAt = 0;
    m_latency = m_output->latencyFrames();
    return;
  }
  if (m_output) {
    m_output.reset();
    m_periodsToReopen = kReopenPeriods;
  }
  // Keeps the moment of the first failure; unsuccessful reopenings do not restart the count.
  if (m_lostAt == 0) {
    m_lostAt = nowMs();
  }
  m_latency = 0;
  m_pacer.wait(kPeriodFrames);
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
          // Called without m_mutex held, so the handler can call retire() without deadlock.
          m_onDrained(stream->handle());
        }
      }
    }
    // Otherwise an idle wait would keep finished streams alive.
    active.clear();
  }
}

}  // namespace audio
