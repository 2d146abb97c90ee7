// What one frame of the about window's animated title costs the worker: the
// frame computed and blended, then coloured through the ramp into the image
// the GUI thread paints, on the about window's 345 x 150 panel. Thread CPU
// time, so other processes on the machine do not count; the best of several
// rounds.
//
//   eterofon-rotozoombench [FRAMES] [ROUNDS]     # defaults 2000 and 5

#include "ui/about/rotozoomer.h"

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void colour(const rotozoom::FrameComputer& computer, const std::array<QRgb, 256>& ramp, QImage& image) {
  const auto& output = computer.output();
  for (int y = 0; y < computer.height(); ++y) {
    const std::uint8_t* from = output.data() + static_cast<std::size_t>(y) * computer.width();
    auto* to = reinterpret_cast<QRgb*>(image.scanLine(computer.height() - 1 - y));
    for (int x = 0; x < computer.visibleWidth(); ++x)
      to[x] = ramp[from[x]];
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const QSize panel(345, 150);

  const rotozoom::Texture texture = RotoZoomer::renderTexture(QStringLiteral("Eterofon"), 22, 10, 96);
  const auto ramp = rotozoom::colourRamp(0);
  QImage image(panel, QImage::Format_RGB32);
  double bestStep = 1e9;
  double bestColour = 1e9;
  for (int round = 0; round < rounds; ++round) {
    rotozoom::FrameComputer computer(texture, panel.width(), panel.height());
    double step = 0;
    double painted = 0;
    for (int r = 1; r <= frames; ++r) {
      const double t0 = threadSeconds();
      computer.step(r);
      const double t1 = threadSeconds();
      colour(computer, ramp, image);
      painted += threadSeconds() - t1;
      step += t1 - t0;
    }
    bestStep = std::min(bestStep, step / frames);
    bestColour = std::min(bestColour, painted / frames);
  }
  const double perFrame = bestStep + bestColour;
  std::printf("| panel | texture | frame + blend | colour | per frame | at %d frames/s |\n",
              RotoZoomer::FramesPerSecond);
  std::printf("|---|---|---:|---:|---:|---:|\n");
  std::printf("| %d x %d | %d x %d | %.3f ms | %.3f ms | %.3f ms | %.2f %% of one core |\n", panel.width(),
              panel.height(), texture.width, texture.height, bestStep * 1e3, bestColour * 1e3, perFrame * 1e3,
              perFrame * RotoZoomer::FramesPerSecond * 100);
  return 0;
}
