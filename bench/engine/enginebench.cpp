// Plays a stream through the audio engine the way the player does (open,
// wait for three quarters of the buffer, play) for a number of seconds.
// Usage: eterofon-enginebench URL SECONDS
#include "platform/audio/engine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s URL SECONDS\n", argv[0]);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  audio::Engine engine;
  if (!engine.init()) {
    std::fprintf(stderr, "init failed: %d\n", static_cast<int>(engine.lastError()));
    return 1;
  }
  audio::NetConfig config;
  config.userAgent = QStringLiteral("Eterofon-bench");
  engine.setNetConfig(config);
  const audio::StreamHandle h = engine.openUrl(QString::fromLocal8Bit(argv[1]));
  if (h == 0) {
    std::fprintf(stderr, "open failed: %d\n", static_cast<int>(engine.lastError()));
    return 1;
  }
  std::printf("opened %.1f ms\n", msSince(start));
  for (;;) {
    const audio::BufferFill f = engine.bufferFill(h);
    if (f.end < 0 || (f.downloaded - f.consumed) * 100 / f.end > 75) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  engine.play(h);
  engine.setVolume(h, 1.0f);
  std::printf("playing %.1f ms\n", msSince(start));
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::seconds(std::atoi(argv[2])));
  std::printf("state %d\n", static_cast<int>(engine.state(h)));
  engine.free(h);
  engine.release();
  return 0;
}
