// The FFT's scale and window: a full-scale sine at a bin centre reads about
// 0.5 there, and little elsewhere.
#include "platform/audio/spectrum.h"

#include <QTest>

#include <cmath>
#include <numbers>
#include <vector>

// Feeds stereo sines to an audio::Spectrum through append and checks what compute reports at the
// tone's own bin and away from it. sine builds the input for both tests. The second test appends a
// tone and then silence, so the first argument of compute has to reach back by that many frames to
// find the tone again.
class TestSpectrum : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void sineAtBinCentre_data();
  void sineAtBinCentre();
  void delayReadsOlderSamples();
};

namespace {

// Writes interleaved pairs with the same value left and right. The tone makes exactly bin cycles
// in kSize frames, which puts it on a bin centre.
std::vector<float> sine(int bin, float amplitude, int frames) {
  std::vector<float> out(static_cast<std::size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    const float v = amplitude * std::sin(2.0f * std::numbers::pi_v<float> * bin * i / audio::Spectrum::kSize);
    out[2 * static_cast<std::size_t>(i)] = v;
    out[2 * static_cast<std::size_t>(i) + 1] = v;
  }
  return out;
}

}  // namespace

void TestSpectrum::sineAtBinCentre_data() {
  QTest::addColumn<int>("bin");
  QTest::addColumn<float>("amplitude");
  QTest::newRow("bin 10, full scale") << 10 << 1.0f;
  QTest::newRow("bin 200, full scale") << 200 << 1.0f;
  QTest::newRow("bin 40, half scale") << 40 << 0.5f;
}

void TestSpectrum::sineAtBinCentre() {
  QFETCH(int, bin);
  QFETCH(float, amplitude);
  audio::Spectrum spectrum;
  const auto samples = sine(bin, amplitude, 3000);
  spectrum.append(samples.data(), 3000);
  std::array<float, 512> out{};
  spectrum.compute(0, out);
  // The expected reading is half the amplitude: 0.5 for full scale, 0.25 for the half-scale row.
  QVERIFY2(std::abs(out[static_cast<std::size_t>(bin)] - 0.5f * amplitude) < 0.02f,
           qPrintable(QString::number(out[static_cast<std::size_t>(bin)])));
  for (int k = 0; k < 512; ++k) {
    // The window spreads a centred tone into its neighbours, so for bin 40 the bins 39 to 41 are
    // left out.
    if (std::abs(k - bin) > 1) {
      QVERIFY2(out[static_cast<std::size_t>(k)] < 0.01f, qPrintable(QString::number(k)));
    }
  }
}

void TestSpectrum::delayReadsOlderSamples() {
  audio::Spectrum spectrum;
  const auto loud = sine(30, 1.0f, 2048);
  const std::vector<float> silence(2 * 2048, 0.0f);
  spectrum.append(loud.data(), 2048);
  spectrum.append(silence.data(), 2048);
  std::array<float, 512> now{};
  std::array<float, 512> before{};
  spectrum.compute(0, now);
  spectrum.compute(2048, before);
  // The newest 2048 frames are pure silence, so no trace of the tone may remain.
  QCOMPARE(now[30], 0.0f);
  QVERIFY(before[30] > 0.45f);
}

QTEST_APPLESS_MAIN(TestSpectrum)
#include "tst_audio_spectrum.moc"
