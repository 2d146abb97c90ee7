#include "ui/about/rotozoomframe.h"

#include <cmath>

namespace rotozoom {

namespace {

constexpr int kTableSize = 65536;
constexpr std::int64_t kOne = 65536;  // 1.0 in 16.16

// x rounded to the nearest integer, ties to even (the default rounding mode).
std::int64_t roundHalfEven(double x) {
  return static_cast<std::int64_t>(std::nearbyint(x));
}

std::vector<std::uint16_t> modTable(int modulus) {
  std::vector<std::uint16_t> table(kTableSize);
  for (int k = 0; k < kTableSize; ++k)
    table[k] = static_cast<std::uint16_t>(k % modulus);
  return table;
}

// One texture coordinate brought back into 0 .. size - 2, so it and its right
// (or upper) neighbour are inside the texture. Negative coordinates count
// back from the far edge. `mod` holds k mod (size - 1) for 0 <= k < 65536.
int wrap(std::int64_t t, int size, const std::vector<std::uint16_t>& mod) {
  const std::int64_t modulus = size - 1;
  if (t < 0) {
    const std::int64_t m = -t < kTableSize ? mod[-t] : (-t) % modulus;
    return static_cast<int>(size - 2 - m);
  }
  if (t > size - 2)
    return static_cast<int>(t < kTableSize ? mod[t] : t % modulus);
  return static_cast<int>(t);
}

// wrap() of every t from -65535 to 65535, so the inner loop does one lookup.
std::vector<std::uint16_t> wrapTable(int size, const std::vector<std::uint16_t>& mod) {
  std::vector<std::uint16_t> table(2 * kTableSize - 1);
  for (int t = -(kTableSize - 1); t < kTableSize; ++t)
    table[t + kTableSize - 1] = static_cast<std::uint16_t>(wrap(t, size, mod));
  return table;
}

}  // namespace

int frameWidth(int visibleWidth) {
  return (visibleWidth / 4) * 4 + 4;
}

int textureWidth(int textWidth) {
  return ((textWidth + 14) / 4) * 4 + 4;
}

int textureHeight(int textHeight) {
  return textHeight + 10;
}

std::array<QRgb, 256> colourRamp(int channel) {
  std::array<QRgb, 256> ramp{};
  ramp[0] = qRgb(0, 0, 0);
  for (int k = 1; k < 256; ++k) {
    // k x 0.9609375 is k x 123 / 128: exact, so the tie test is exact too.
    int level = 255;
    if (k < 255) {
      const int scaled = k * 123;
      level = scaled / 128;
      const int rest = scaled % 128;
      if (rest > 64 || (rest == 64 && level % 2 == 1))
        ++level;
    }
    ramp[k] = qRgb(channel == 0 ? level : 0, channel == 1 ? level : 0, channel == 2 ? level : 0);
  }
  return ramp;
}

Texture::Texture(int w, int h)
    : width(w),
      height(h),
      pixels(static_cast<std::size_t>(w + 1) * (h + 1), 0) {}

Rotation rotationFor(std::int64_t frameNumber) {
  const double r = static_cast<double>(frameNumber);
  return {roundHalfEven(std::cos(std::sin(r / 360.0) * 35.0) * kOne),
          roundHalfEven(std::sin(std::cos(r / 90.0) * 15.0) * kOne)};
}

int blendStep(int difference) {
  // Floor, not truncation: -1 gives -1, so a fading trail reaches its target.
  return static_cast<int>(std::floor(difference * 200 / 256.0));
}

FrameComputer::FrameComputer(const Texture& texture, int visibleWidth, int height)
    : m_texture(texture),
      m_visibleWidth(visibleWidth),
      m_width(frameWidth(visibleWidth)),
      m_height(height),
      m_modX(modTable(texture.width - 1)),
      m_modY(modTable(texture.height - 1)),
      m_wrapX(wrapTable(texture.width, m_modX)),
      m_wrapY(wrapTable(texture.height, m_modY)),
      m_frame(static_cast<std::size_t>(m_width + 1) * (height + 1), 0),
      m_output(static_cast<std::size_t>(m_width + 1) * (height + 1), 0) {
  for (int d = -255; d <= 255; ++d)
    m_blend[d + 255] = static_cast<std::uint8_t>(blendStep(d) & 0xff);
}

void FrameComputer::step(std::int64_t frameNumber) {
  computeRaw(frameNumber);
  blend();
}

void FrameComputer::computeRaw(std::int64_t frameNumber) {
  const Rotation rot = rotationFor(frameNumber);
  for (int y = 0; y < m_height; ++y)
    computeRow(y, rot);
}

int FrameComputer::wrapX(std::int64_t tx) const {
  return tx > -kTableSize && tx < kTableSize ? m_wrapX[tx + kTableSize - 1]
                                             : wrap(tx, m_texture.width, m_modX);
}

int FrameComputer::wrapY(std::int64_t ty) const {
  return ty > -kTableSize && ty < kTableSize ? m_wrapY[ty + kTableSize - 1]
                                             : wrap(ty, m_texture.height, m_modY);
}

void FrameComputer::computeRow(int y, const Rotation& rot) {
  const std::int64_t cx = m_width / 2;
  const std::int64_t cy = m_height / 2;
  const std::int64_t offX = static_cast<std::int64_t>(m_texture.width - m_width) * 32768;
  const std::int64_t offY = static_cast<std::int64_t>(m_texture.height - m_height) * 32768;
  // 64-bit: the products and offsets outgrow 32 bits on large panels.
  std::int64_t u = rot.c * (0 - cx) - rot.s * (y - cy) + cx * kOne + offX;
  std::int64_t v = rot.s * (0 - cx) + rot.c * (y - cy) + cy * kOne + offY;
  const int stride = m_texture.width;
  const std::uint8_t* t = m_texture.pixels.data();
  std::uint8_t* out = m_frame.data() + static_cast<std::size_t>(y) * m_width;
  for (int x = 0; x < m_visibleWidth; ++x, u += rot.c, v += rot.s) {
    const int tx = wrapX(u >> 16);  // arithmetic shift: floor
    const int ty = wrapY(v >> 16);
    const int fx = static_cast<int>(u & 0xffff);
    const int fy = static_cast<int>(v & 0xffff);
    const std::uint8_t* p = t + static_cast<std::size_t>(ty) * stride + tx;
    const int a = p[0], b = p[1], c = p[stride], d = p[stride + 1];
    const int top = a + (((b - a) * fx) >> 16);
    const int bottom = c + (((d - c) * fx) >> 16);
    out[x] = static_cast<std::uint8_t>(top + (((bottom - top) * fy) >> 16));
  }
}

void FrameComputer::blend() {
  for (int y = 0; y < m_height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * m_width;
    for (int x = 0; x < m_visibleWidth; ++x) {
      const int f = m_frame[row + x];
      const int o = m_output[row + x];
      m_output[row + x] = static_cast<std::uint8_t>(f + m_blend[o - f + 255]);
    }
  }
}

}  // namespace rotozoom
