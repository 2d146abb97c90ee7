#include "platform/audio/pulseoutput.h"

#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace audio {
namespace {

// The server asks for data once per mixer period, not more often.
constexpr int kTargetLatencyMs = 300;
constexpr int kRequestMs = 100;
constexpr std::size_t kFrameBytes = kChannels * sizeof(float);

// A local server answers within milliseconds; these only bound the waits on
// one that has stopped answering.
constexpr auto kOpenTimeout = std::chrono::seconds(2);
constexpr auto kAnswerTimeout = std::chrono::seconds(1);
// How long a write waits for room before it asks whether the server is still
// there (a suspended sink asks for nothing, yet the server answers).
constexpr auto kQuietTimeout = std::chrono::seconds(1);

}  // namespace

PulseOutput::~PulseOutput() {
  close();
}

void PulseOutput::close() {
  if (m_stream) {
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
  }
  if (m_context) {
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
  }
  if (m_loop) {
    pa_mainloop_free(m_loop);
    m_loop = nullptr;
  }
}

bool PulseOutput::broken() const {
  if (!m_loop || !m_context || !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context))) {
    return true;
  }
  return m_stream && !PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream));
}

bool PulseOutput::runUntil(const std::function<bool()>& done, Clock::time_point deadline) {
  for (;;) {
    if (done()) {
      return true;
    }
    const auto left = std::chrono::ceil<std::chrono::microseconds>(deadline - Clock::now()).count();
    if (broken() || left <= 0) {
      return false;
    }
    const int timeout = static_cast<int>(std::min<long long>(left, INT_MAX));
    if (pa_mainloop_prepare(m_loop, timeout) < 0 || pa_mainloop_poll(m_loop) < 0 ||
        pa_mainloop_dispatch(m_loop) < 0) {
      close();  // the loop cannot be run again
      return false;
    }
  }
}

void PulseOutput::runPending() {
  if (m_loop && pa_mainloop_iterate(m_loop, 0, nullptr) < 0) {
    close();
  }
}

// Nothing is left to send and every answer has come in. The loop rests
// (idle or opened ahead of use) only then, however long: no request is left
// to time out before the next write runs the loop again.
bool PulseOutput::settled() const {
  return pa_context_is_pending(m_context) == 0;
}

// The server is still there when it answers a request for the stream's timing.
bool PulseOutput::answers() {
  pa_operation* op = pa_stream_update_timing_info(m_stream, nullptr, nullptr);
  if (!op) {
    return false;
  }
  const bool answered = runUntil([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; },
                                 Clock::now() + kAnswerTimeout);
  pa_operation_unref(op);
  return answered && !broken();
}

bool PulseOutput::open() {
  m_loop = pa_mainloop_new();
  m_context = m_loop ? pa_context_new(pa_mainloop_get_api(m_loop), "Eterofon") : nullptr;
  if (!m_context || pa_context_connect(m_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) {
    close();
    return false;
  }
  const auto deadline = Clock::now() + kOpenTimeout;
  if (!runUntil([this] { return pa_context_get_state(m_context) == PA_CONTEXT_READY; }, deadline)) {
    close();
    return false;
  }
  pa_sample_spec spec{};
  spec.format = PA_SAMPLE_FLOAT32LE;
  spec.rate = kRate;
  spec.channels = kChannels;
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kTargetLatencyMs * 1000, &spec));
  attr.prebuf = static_cast<std::uint32_t>(-1);
  attr.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(kRequestMs * 1000, &spec));
  attr.fragsize = static_cast<std::uint32_t>(-1);
  // The latency is read from interpolated timing that the stream updates
  // now and then by itself, not with a round trip per period.
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING |
                                                    PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
  m_stream = pa_stream_new(m_context, "Radio", &spec, nullptr);
  if (!m_stream || pa_stream_connect_playback(m_stream, nullptr, &attr, flags, nullptr, nullptr) < 0 ||
      !runUntil([this] { return pa_stream_get_state(m_stream) == PA_STREAM_READY && settled(); }, deadline)) {
    close();
    return false;
  }
  const pa_buffer_attr* granted = pa_stream_get_buffer_attr(m_stream);
  const std::size_t target = granted ? granted->tlength : attr.tlength;
  m_chunkBytes = std::max(kFrameBytes, target - target % kFrameBytes);
  return true;
}

std::size_t PulseOutput::writable() const {
  const std::size_t room = pa_stream_writable_size(m_stream);
  return room == static_cast<std::size_t>(-1) ? 0 : room - room % kFrameBytes;
}

// Waits until the server has room for `wanted` bytes (or less, when that is
// all it ever takes at once); the room, or 0 when the server is gone.
std::size_t PulseOutput::waitForRoom(std::size_t wanted) {
  std::size_t room = 0;
  const auto enough = [this, &room, wanted] {
    room = writable();
    return room >= wanted;
  };
  while (!runUntil(enough, Clock::now() + kQuietTimeout)) {
    if (broken() || !answers()) {
      return 0;
    }
  }
  return room;
}

bool PulseOutput::write(const float* samples, int frames) {
  if (broken()) {
    return false;
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(samples);
  std::size_t left = static_cast<std::size_t>(frames) * kFrameBytes;
  while (left > 0) {
    const std::size_t room = waitForRoom(std::min(left, m_chunkBytes));
    if (room == 0) {
      return false;
    }
    const std::size_t n = std::min(left, room);
    if (pa_stream_write(m_stream, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
      return false;
    }
    data += n;
    left -= n;
  }
  runPending();  // sends the data now rather than at the next write
  return !broken();
}

void PulseOutput::flush() {
  if (broken()) {
    return;
  }
  pa_operation* op = pa_stream_flush(m_stream, nullptr, nullptr);
  if (!op) {
    return;
  }
  runUntil([this, op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING && settled(); },
           Clock::now() + kAnswerTimeout);
  pa_operation_unref(op);
}

int PulseOutput::latencyFrames() {
  pa_usec_t usec = 0;
  int negative = 0;
  if (!broken() && pa_stream_get_latency(m_stream, &usec, &negative) == 0) {
    m_latency = negative ? 0 : static_cast<int>(usec * kRate / 1000000);
  }
  return m_latency;
}

}  // namespace audio
