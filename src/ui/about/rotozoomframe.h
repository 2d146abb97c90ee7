#pragma once
// The arithmetic of the roto-zoom effect: a small 8-bit texture drawn tiled,
// turned and zoomed into an 8-bit frame, with a fading trail. Pure integer
// work in 16.16 fixed point once the frame's turn is known; no allocation per
// frame. All buffers hold palette indexes, bottom row first.

#include <QRgb>

#include <array>
#include <cstdint>
#include <vector>

namespace rotozoom {

// Frame width for a visible width: a multiple of 4, always larger.
int frameWidth(int visibleWidth);
// Texture size for a text measured w x h pixels.
int textureWidth(int textWidth);
int textureHeight(int textHeight);

// The palette: black, then a ramp of one primary (0 red, 1 green, 2 blue).
std::array<QRgb, 256> colourRamp(int channel);

// An 8-bit picture, bottom row first, rows of `width` bytes. One spare row and
// column are allocated so the filter's neighbours never leave the buffer.
struct Texture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // (width + 1) x (height + 1), zero-filled

  Texture() = default;
  Texture(int w, int h);
  std::uint8_t& at(int x, int row) { return pixels[static_cast<std::size_t>(row) * width + x]; }
};

// The frame's turn and zoom for frame number r, in 16.16: C = cos part,
// S = sin part, each rounded half to even.
struct Rotation {
  std::int64_t c;
  std::int64_t s;
};
Rotation rotationFor(std::int64_t frameNumber);

// floor(d * 200 / 256) for d in -255..255: the blend keeps 200/256 of the old
// distance.
int blendStep(int difference);

// Computes frames of one texture into a frame of visibleWidth x height.
// Owns the wrap and blend tables and the frame buffers.
class FrameComputer {
public:
  FrameComputer(const Texture& texture, int visibleWidth, int height);

  // Computes the raw frame F for frame number r, then blends it into O.
  void step(std::int64_t frameNumber);

  int visibleWidth() const { return m_visibleWidth; }
  int width() const { return m_width; }  // the row stride
  int height() const { return m_height; }
  // F and O, bottom row first, stride width().
  const std::vector<std::uint8_t>& raw() const { return m_frame; }
  const std::vector<std::uint8_t>& output() const { return m_output; }

  // Pieces of step(), exposed for the tests.
  void computeRaw(std::int64_t frameNumber);
  void blend();

private:
  int wrapX(std::int64_t tx) const;
  int wrapY(std::int64_t ty) const;
  void computeRow(int y, const Rotation& rot);
  void computeRowNear(std::uint8_t* out, std::int32_t u, std::int32_t v, std::int32_t du,
                      std::int32_t dv) const;
  void computeRowFar(std::uint8_t* out, std::int64_t u, std::int64_t v, const Rotation& rot) const;
  void blendRow(int y);

  const Texture& m_texture;
  int m_visibleWidth;
  int m_width;
  int m_height;
  std::vector<std::uint16_t> m_modX;      // k mod (Wt - 1), k < 65536
  std::vector<std::uint16_t> m_modY;      // k mod (Ht - 1)
  std::vector<std::uint16_t> m_wrapX;     // the wrapped coordinate of every t, |t| < 65536
  std::vector<std::int32_t> m_rowY;       // the wrapped row of every t, |t| < 65536, times Wt
  std::array<std::uint8_t, 511> m_blend;  // blendStep(d) mod 256, at d + 255
  std::vector<std::uint8_t> m_frame;
  std::vector<std::uint8_t> m_output;
};

}  // namespace rotozoom
