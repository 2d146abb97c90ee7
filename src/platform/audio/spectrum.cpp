#include "platform/audio/spectrum.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace audio {
namespace {

// One plan for every stream: FFTW plans may be executed from many threads
// on new arrays, but they are made under a lock.
struct Plan {
  Plan() {
    float* in = fftwf_alloc_real(Spectrum::kSize);
    fftwf_complex* out = fftwf_alloc_complex(Spectrum::kSize / 2 + 1);
    plan = fftwf_plan_dft_r2c_1d(Spectrum::kSize, in, out, FFTW_ESTIMATE);
    fftwf_free(in);
    fftwf_free(out);
    for (int i = 0; i < Spectrum::kSize; ++i) {
      window[static_cast<std::size_t>(i)] =
          0.5f - 0.5f * std::cos(2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / Spectrum::kSize);
    }
  }
  fftwf_plan plan;
  std::array<float, Spectrum::kSize> window{};
};

const Plan& plan() {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  static const Plan p;
  return p;
}

// The transform's input and output, aligned as the plan's were; one pair
// per calling thread, made on its first frame and kept for the next.
struct Buffers {
  Buffers()
      : in(fftwf_alloc_real(Spectrum::kSize)),
        out(fftwf_alloc_complex(Spectrum::kSize / 2 + 1)) {}
  ~Buffers() {
    fftwf_free(in);
    fftwf_free(out);
  }
  Buffers(const Buffers&) = delete;
  Buffers& operator=(const Buffers&) = delete;
  float* in;
  fftwf_complex* out;
};

Buffers& buffers() {
  thread_local Buffers b;
  return b;
}

}  // namespace

Spectrum::Spectrum()
    : m_ring(kHistory, 0.0f) {}

void Spectrum::append(const float* stereo, int frames) {
  std::lock_guard lock(m_mutex);
  for (int i = 0; i < frames; ++i) {
    m_ring[static_cast<std::size_t>(m_written % kHistory)] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
    ++m_written;
  }
}

void Spectrum::compute(int delay, std::array<float, kSize / 2>& out) const {
  const Plan& p = plan();
  Buffers& b = buffers();
  float* in = b.in;
  fftwf_complex* freq = b.out;
  {
    std::lock_guard lock(m_mutex);
    delay = std::clamp(delay, 0, kHistory - kSize);
    const std::int64_t end = m_written - delay;
    for (int i = 0; i < kSize; ++i) {
      const std::int64_t at = end - kSize + i;
      in[i] = at < 0
                  ? 0.0f
                  : m_ring[static_cast<std::size_t>(at % kHistory)] * p.window[static_cast<std::size_t>(i)];
    }
  }
  fftwf_execute_dft_r2c(p.plan, in, freq);
  constexpr float scale = 2.0f / kSize;
  for (int k = 0; k < kSize / 2; ++k) {
    // Audio magnitudes are far from overflowing, so no need for hypot's care.
    out[static_cast<std::size_t>(k)] = std::sqrt(freq[k][0] * freq[k][0] + freq[k][1] * freq[k][1]) * scale;
  }
}

}  // namespace audio
