#pragma once
// Sleeps so that a writer of audio frames keeps real-time pace.

#include <chrono>
#include <thread>

namespace audio {

class Pacer {
public:
  explicit Pacer(int rate)
      : m_rate(rate) {}

  void wait(int frames) {
    const auto now = std::chrono::steady_clock::now();
    // After a pause the clock starts again instead of catching up.
    if (m_next < now - std::chrono::milliseconds(200)) {
      m_next = now;
    }
    m_next += std::chrono::microseconds(static_cast<long long>(frames) * 1000000 / m_rate);
    std::this_thread::sleep_until(m_next);
  }

private:
  int m_rate;
  std::chrono::steady_clock::time_point m_next{};
};

}  // namespace audio
