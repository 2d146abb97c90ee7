// Reads raw 16-bit PCM from standard input (parec's output) and prints the
// wall-clock time in milliseconds since the epoch at which the first sample
// louder than -40 dBFS arrived; then keeps draining until the input ends.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main() {
  std::int16_t buffer[1024];
  bool found = false;
  for (;;) {
    const std::size_t n = std::fread(buffer, sizeof buffer[0], 1024, stdin);
    if (n == 0) {
      break;
    }
    for (std::size_t i = 0; i < n && !found; ++i) {
      if (std::abs(buffer[i]) > 327) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::printf("%lld\n", static_cast<long long>(
                                  std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
        std::fflush(stdout);
        found = true;
      }
    }
  }
  return found ? 0 : 1;
}
