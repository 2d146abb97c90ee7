// The roto-zoom effect: its tables, its frames against a plain reference
// computed here pixel by pixel, and its start and stop.
#include "ui/about/rotozoomer.h"

#include <QGuiApplication>
#include <QTest>

#include <array>
#include <cmath>
#include <random>

using namespace rotozoom;

namespace {

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(std::floor(static_cast<long double>(a) / b));
}

// Wrap of one coordinate into 0 .. size - 2, written straight from its rule.
std::int64_t wrapRef(std::int64_t t, std::int64_t size) {
  if (t < 0)
    return size - 2 - (-t) % (size - 1);
  if (t > size - 2)
    return t % (size - 1);
  return t;
}

// The raw frame for frame number r: every pixel from its own formula, no
// stepping, floors taken in floating point.
std::vector<int> referenceFrame(const Texture& tex, int visible, int height, std::int64_t r) {
  const std::int64_t wf = (visible / 4) * 4 + 4;
  const std::int64_t s = std::llrint(std::sin(std::cos(r / 90.0) * 15.0) * 65536.0);
  const std::int64_t c = std::llrint(std::cos(std::sin(r / 360.0) * 35.0) * 65536.0);
  const std::int64_t cx = wf / 2, cy = height / 2;
  const std::int64_t offX = (tex.width - wf) * 32768, offY = (tex.height - height) * 32768;
  auto texel = [&](std::int64_t x, std::int64_t y) { return int(tex.pixels[y * tex.width + x]); };
  auto lerp = [](int a, int b, std::int64_t f) { return a + int(std::floor((b - a) * double(f) / 65536.0)); };
  std::vector<int> frame(visible * height);
  for (std::int64_t y = 0; y < height; ++y) {
    for (std::int64_t x = 0; x < visible; ++x) {
      const std::int64_t u = c * (x - cx) - s * (y - cy) + cx * 65536 + offX;
      const std::int64_t v = s * (x - cx) + c * (y - cy) + cy * 65536 + offY;
      const std::int64_t tx = wrapRef(floorDiv(u, 65536), tex.width);
      const std::int64_t ty = wrapRef(floorDiv(v, 65536), tex.height);
      const std::int64_t fx = u - floorDiv(u, 65536) * 65536, fy = v - floorDiv(v, 65536) * 65536;
      const int top = lerp(texel(tx, ty), texel(tx + 1, ty), fx);
      const int bottom = lerp(texel(tx, ty + 1), texel(tx + 1, ty + 1), fx);
      frame[y * visible + x] = lerp(top, bottom, fy);
    }
  }
  return frame;
}

std::vector<int> visiblePart(const std::vector<std::uint8_t>& buffer, int stride, int visible, int height) {
  std::vector<int> out(visible * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < visible; ++x)
      out[y * visible + x] = buffer[y * stride + x];
  return out;
}

Texture noiseTexture(int w, int h, unsigned seed) {
  Texture tex(w, h);
  std::mt19937 gen(seed);
  for (int i = 0; i < w * h; ++i)
    tex.pixels[i] = static_cast<std::uint8_t>(gen() & 0xff);
  return tex;
}

}  // namespace

class TestRotoZoom : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void ramp_data();
  void ramp();
  void blendTable_data();
  void blendTable();
  void sizes();
  void frameMatchesReference_data();
  void frameMatchesReference();
  void blendLeavesTrail();
  void texture();
  void stopWithoutStartAndTwice();
  void coloursEachFrameThroughTheRamp();
  void rampAtRandomEachStart();
};

void TestRotoZoom::ramp_data() {
  QTest::addColumn<int>("index");
  QTest::addColumn<int>("level");
  // Ties (64, 192) go to the even neighbour; 255 is full intensity.
  const std::pair<int, int> cases[] = {{0, 0},     {1, 1},     {2, 2},     {13, 12},   {64, 62},
                                       {128, 123}, {192, 184}, {200, 192}, {254, 244}, {255, 255}};
  for (auto [k, level] : cases)
    QTest::addRow("%d", k) << k << level;
}

void TestRotoZoom::ramp() {
  QFETCH(int, index);
  QFETCH(int, level);
  for (int channel = 0; channel < 3; ++channel) {
    const QRgb colour = colourRamp(channel)[index];
    QCOMPARE(qRed(colour), channel == 0 ? level : 0);
    QCOMPARE(qGreen(colour), channel == 1 ? level : 0);
    QCOMPARE(qBlue(colour), channel == 2 ? level : 0);
  }
}

void TestRotoZoom::blendTable_data() {
  QTest::addColumn<int>("difference");
  QTest::addColumn<int>("step");
  // Negative differences floor: truncation would give 0 for -1 and the
  // trail would never reach its target.
  const std::pair<int, int> cases[] = {{-255, -200}, {-129, -101}, {-128, -100}, {-2, -2},   {-1, -1},
                                       {0, 0},       {1, 0},       {2, 1},       {128, 100}, {255, 199}};
  for (auto [d, step] : cases)
    QTest::addRow("%d", d) << d << step;
}

void TestRotoZoom::blendTable() {
  QFETCH(int, difference);
  QFETCH(int, step);
  QCOMPARE(blendStep(difference), step);
}

void TestRotoZoom::sizes() {
  QCOMPARE(frameWidth(345), 348);
  QCOMPARE(frameWidth(344), 348);  // always larger than the visible width
  QCOMPARE(textureWidth(100), 116);
  QCOMPARE(textureWidth(102), 120);
  QCOMPARE(textureHeight(33), 43);
}

void TestRotoZoom::frameMatchesReference_data() {
  QTest::addColumn<int>("textureWidth");
  QTest::addColumn<int>("textureHeight");
  QTest::addColumn<int>("visible");
  QTest::addColumn<int>("height");
  QTest::addColumn<qint64>("frameNumber");
  QTest::addRow("small r=1") << 20 << 12 << 7 << 5 << qint64(1);
  QTest::addRow("small r=37") << 20 << 12 << 7 << 5 << qint64(37);
  QTest::addRow("small r=500") << 20 << 12 << 9 << 6 << qint64(500);
  QTest::addRow("frame wider than texture") << 16 << 11 << 41 << 23 << qint64(1234);
  QTest::addRow("panel size") << 116 << 43 << 345 << 150 << qint64(77);
  // Coordinates beyond 32 bits and beyond the wrap tables' reach.
  QTest::addRow("very wide") << 24 << 14 << 70000 << 2 << qint64(3);
}

void TestRotoZoom::frameMatchesReference() {
  QFETCH(int, textureWidth);
  QFETCH(int, textureHeight);
  QFETCH(int, visible);
  QFETCH(int, height);
  QFETCH(qint64, frameNumber);
  const Texture tex = noiseTexture(textureWidth, textureHeight, 7);
  FrameComputer computer(tex, visible, height);
  computer.computeRaw(frameNumber);
  QCOMPARE(visiblePart(computer.raw(), computer.width(), visible, height),
           referenceFrame(tex, visible, height, frameNumber));
}

void TestRotoZoom::blendLeavesTrail() {
  const Texture tex = noiseTexture(20, 12, 3);
  FrameComputer computer(tex, 7, 5);
  std::vector<int> output(7 * 5, 0);
  // Three moving frames, then one frame held: the trail settles on it.
  for (std::int64_t step = 1; step <= 40; ++step) {
    const std::int64_t r = std::min<std::int64_t>(step, 3);
    computer.step(r);
    const auto raw = referenceFrame(tex, 7, 5, r);
    for (std::size_t i = 0; i < output.size(); ++i)
      output[i] = raw[i] + int(std::floor((output[i] - raw[i]) * 200 / 256.0));
    QCOMPARE(visiblePart(computer.output(), computer.width(), 7, 5), output);
  }
  // Flooring keeps a trail that rose from below up to 4 levels short of it.
  const auto held = referenceFrame(tex, 7, 5, 3);
  for (std::size_t i = 0; i < output.size(); ++i)
    QVERIFY(output[i] - held[i] >= -4 && output[i] <= held[i]);
}

void TestRotoZoom::texture() {
  const Texture tex = RotoZoomer::renderTexture(QStringLiteral("Eterofon"), 22, 10, 96);
  QCOMPARE(tex.width % 4, 0);
  QVERIFY(tex.width > 60);
  QVERIFY(tex.height > 20);
  int glyph = 0;
  for (int y = 0; y < tex.height; ++y) {
    for (int x = 0; x < tex.width; ++x) {
      const int value = tex.pixels[y * tex.width + x];
      QVERIFY(value == 0 || value == RotoZoomer::GlyphIndex);
      glyph += value != 0;
      // The text is centred with a margin all round.
      if (x == 0 || y == 0 || x == tex.width - 1 || y == tex.height - 1)
        QCOMPARE(value, 0);
    }
  }
  QVERIFY(glyph > tex.width * tex.height / 10);
}

void TestRotoZoom::stopWithoutStartAndTwice() {
  RotoZoomer zoomer;
  zoomer.stop();
  QVERIFY(!zoomer.running());
  QVERIFY(zoomer.start(QStringLiteral("Eterofon"), 22, 10, QSize(345, 150), 96));
  QVERIFY(zoomer.running());
  zoomer.stop();
  zoomer.stop();
  QVERIFY(!zoomer.running());
  QVERIFY(!zoomer.start(QStringLiteral("Eterofon"), 22, 10, QSize(0, 150), 96));
  QVERIFY(!zoomer.running());
}

// Nothing is computed until a frame is asked for; each picture drawn is
// the output of frames 1..n, top row first, in the start's colour ramp. A
// picture of another size is left alone.
void TestRotoZoom::coloursEachFrameThroughTheRamp() {
  const QString text = QStringLiteral("Eterofon");
  const QSize panel(345, 150);
  RotoZoomer zoomer;
  QVERIFY(zoomer.start(text, 22, 10, panel, 96));
  QCOMPARE(zoomer.frameNumber(), 0);
  QImage picture(panel, QImage::Format_RGB32);
  for (int n = 0; n < 5; ++n)
    QCOMPARE(zoomer.drawNext(picture), picture.rect());
  QCOMPARE(zoomer.frameNumber(), 5);
  QImage small(QSize(16, 16), QImage::Format_RGB32);
  QVERIFY(zoomer.drawNext(small).isEmpty());
  QCOMPARE(zoomer.frameNumber(), 5);

  const Texture tex = RotoZoomer::renderTexture(text, 22, 10, 96);
  FrameComputer computer(tex, panel.width(), panel.height());
  for (std::int64_t r = 1; r <= 5; ++r)
    computer.step(r);
  const auto ramp = colourRamp(zoomer.colourChannel());
  for (int y = 0; y < panel.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(panel.height() - 1 - y));
    for (int x = 0; x < panel.width(); ++x)
      QCOMPARE(line[x] | 0xff000000u, ramp[computer.output()[y * computer.width() + x]]);
  }
  zoomer.stop();
  QVERIFY(!zoomer.running());
}

// Every about window makes its own effect: across forty fresh ones each
// ramp, red (0) included, turns up (by chance one is missing in fewer than
// one run in three million).
void TestRotoZoom::rampAtRandomEachStart() {
  std::array<int, 3> seen{};
  for (int i = 0; i < 40; ++i) {
    RotoZoomer zoomer;
    QVERIFY(zoomer.start(QStringLiteral("E"), 22, 10, QSize(20, 10), 96));
    QVERIFY(zoomer.colourChannel() >= 0 && zoomer.colourChannel() < 3);
    ++seen[zoomer.colourChannel()];
  }
  QVERIFY2(seen[0] > 0, "no red ramp");
  QVERIFY2(seen[1] > 0 && seen[2] > 0, "a ramp never drawn");
}

QTEST_MAIN(TestRotoZoom)
#include "tst_rotozoom.moc"
