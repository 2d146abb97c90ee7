#include "ui/about/rotozoomframe.h"

#include <cmath>
#include <limits>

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

// wrap() of every t from -65535 to 65535 times `scale`, so the inner loop
// does one lookup.
template <typename T>
std::vector<T> wrapTable(int size, const std::vector<std::uint16_t>& mod, int scale) {
  std::vector<T> table(2 * kTableSize - 1);
  for (int t = -(kTableSize - 1); t < kTableSize; ++t)
    table[t + kTableSize - 1] = static_cast<T>(wrap(t, size, mod) * scale);
  return table;
}

bool fitsInt32(std::int64_t value) {
  return value >= std::numeric_limits<std::int32_t>::min() &&
         value <= std::numeric_limits<std::int32_t>::max();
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
      m_wrapX(wrapTable<std::uint16_t>(texture.width, m_modX, 1)),
      m_rowY(wrapTable<std::int32_t>(texture.height, m_modY, texture.width)),
      m_frame(static_cast<std::size_t>(m_width + 1) * (height + 1), 0),
      m_output(static_cast<std::size_t>(m_width + 1) * (height + 1), 0) {
  for (int d = -255; d <= 255; ++d)
    m_blend[d + 255] = static_cast<std::uint8_t>(blendStep(d) & 0xff);
}

void FrameComputer::step(std::int64_t frameNumber) {
  // Row by row, so each row is blended while it is still in the cache.
  const Rotation rot = rotationFor(frameNumber);
  for (int y = 0; y < m_height; ++y) {
    computeRow(y, rot);
    blendRow(y);
  }
}

void FrameComputer::computeRaw(std::int64_t frameNumber) {
  const Rotation rot = rotationFor(frameNumber);
  for (int y = 0; y < m_height; ++y)
    computeRow(y, rot);
}

void FrameComputer::blend() {
  for (int y = 0; y < m_height; ++y)
    blendRow(y);
}

int FrameComputer::wrapX(std::int64_t tx) const {
  return tx > -kTableSize && tx < kTableSize ? m_wrapX[tx + kTableSize - 1]
                                             : wrap(tx, m_texture.width, m_modX);
}

int FrameComputer::wrapY(std::int64_t ty) const {
  return ty > -kTableSize && ty < kTableSize ? m_rowY[ty + kTableSize - 1] / m_texture.width
                                             : wrap(ty, m_texture.height, m_modY);
}

void FrameComputer::computeRow(int y, const Rotation& rot) {
  const std::int64_t cx = m_width / 2;
  const std::int64_t cy = m_height / 2;
  const std::int64_t offX = static_cast<std::int64_t>(m_texture.width - m_width) * 32768;
  const std::int64_t offY = static_cast<std::int64_t>(m_texture.height - m_height) * 32768;
  // 64-bit: the products and offsets outgrow 32 bits on large panels.
  const std::int64_t u = rot.c * (0 - cx) - rot.s * (y - cy) + cx * kOne + offX;
  const std::int64_t v = rot.s * (0 - cx) + rot.c * (y - cy) + cy * kOne + offY;
  std::uint8_t* out = m_frame.data() + static_cast<std::size_t>(y) * m_width;
  // u and v move in a straight line along the row: when both ends fit in 32
  // bits, every step does, and every coordinate is inside the wrap tables.
  const std::int64_t last = m_visibleWidth - 1;
  if (fitsInt32(u) && fitsInt32(v) && fitsInt32(u + rot.c * last) && fitsInt32(v + rot.s * last))
    computeRowNear(out, static_cast<std::int32_t>(u), static_cast<std::int32_t>(v),
                   static_cast<std::int32_t>(rot.c), static_cast<std::int32_t>(rot.s));
  else
    computeRowFar(out, u, v, rot);
}

// The common case, the panel of the about window: 32-bit steps and one
// table lookup per coordinate.
void FrameComputer::computeRowNear(std::uint8_t* out, std::int32_t u, std::int32_t v, std::int32_t du,
                                   std::int32_t dv) const {
  const std::uint16_t* column = m_wrapX.data() + (kTableSize - 1);
  const std::int32_t* row = m_rowY.data() + (kTableSize - 1);
  const std::uint8_t* t = m_texture.pixels.data();
  const int stride = m_texture.width;
  for (int x = 0; x < m_visibleWidth; ++x, u += du, v += dv) {
    const std::uint8_t* p = t + row[v >> 16] + column[u >> 16];  // arithmetic shift: floor
    const int fx = u & 0xffff;
    const int fy = v & 0xffff;
    const int a = p[0], b = p[1], c = p[stride], d = p[stride + 1];
    const int top = a + (((b - a) * fx) >> 16);
    const int bottom = c + (((d - c) * fx) >> 16);
    out[x] = static_cast<std::uint8_t>(top + (((bottom - top) * fy) >> 16));
  }
}

// Any panel, however large: 64-bit steps, coordinates beyond the tables
// wrapped by division.
void FrameComputer::computeRowFar(std::uint8_t* out, std::int64_t u, std::int64_t v,
                                  const Rotation& rot) const {
  const int stride = m_texture.width;
  const std::uint8_t* t = m_texture.pixels.data();
  for (int x = 0; x < m_visibleWidth; ++x, u += rot.c, v += rot.s) {
    const int tx = wrapX(u >> 16);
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

void FrameComputer::blendRow(int y) {
  const std::size_t start = static_cast<std::size_t>(y) * m_width;
  const std::uint8_t* frame = m_frame.data() + start;
  std::uint8_t* output = m_output.data() + start;
  for (int x = 0; x < m_visibleWidth; ++x) {
    const int f = frame[x];
    output[x] = static_cast<std::uint8_t>(f + m_blend[output[x] - f + 255]);
  }
}

}  // namespace rotozoom
