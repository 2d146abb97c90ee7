#include "platform/audio/pulseoutput.h"

#include <pulse/simple.h>

namespace audio {
namespace {

// The server asks for data once per mixer period, not more often.
constexpr int kTargetLatencyMs = 300;
constexpr int kRequestMs = 100;

}  // namespace

PulseOutput::~PulseOutput() {
  if (m_pa) {
    pa_simple_free(m_pa);
  }
}

bool PulseOutput::open() {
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
  int error = 0;
  m_pa =
      pa_simple_new(nullptr, "Eterofon", PA_STREAM_PLAYBACK, nullptr, "Radio", &spec, nullptr, &attr, &error);
  return m_pa != nullptr;
}

bool PulseOutput::write(const float* samples, int frames) {
  int error = 0;
  return pa_simple_write(m_pa, samples, static_cast<std::size_t>(frames) * kChannels * sizeof(float),
                         &error) == 0;
}

void PulseOutput::flush() {
  int error = 0;
  pa_simple_flush(m_pa, &error);
}

int PulseOutput::latencyFrames() {
  int error = 0;
  const pa_usec_t usec = pa_simple_get_latency(m_pa, &error);
  return static_cast<int>(usec * kRate / 1000000);
}

}  // namespace audio
