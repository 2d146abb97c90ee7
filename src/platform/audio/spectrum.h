#pragma once
// The last samples one stream sent to the output, as a mono mix, and their
// spectrum: a 1024-point FFT with a Hann window, scaled so that a full-scale
// sine at a bin centre reads about 0.5.

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

namespace audio {

class Spectrum {
public:
  static constexpr int kSize = 1024;

  Spectrum();
  // Mixer's thread: appends interleaved stereo frames.
  void append(const float* stereo, int frames);
  // Any thread: the spectrum of the kSize samples that end `delay` frames
  // before the newest one (the output's latency).
  void compute(int delay, std::array<float, kSize / 2>& out) const;

private:
  static constexpr int kHistory = 16384;
  mutable std::mutex m_mutex;
  std::vector<float> m_ring;   // guarded by m_mutex; written by the mixer's thread
  std::int64_t m_written = 0;  // guarded by m_mutex
};

}  // namespace audio
