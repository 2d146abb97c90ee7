#pragma once
// RotoZoomer: the about window's animated title. Each frame is computed in
// 8 bits (rotozoomframe.h) and coloured through the palette into a picture;
// the panel that shows it decides when and on which thread (see
// AnimatedArea), at up to 18 frames a second.
//
// start() and stop() are called on the GUI thread while no frame is being
// drawn; drawNext() by one thread at a time in between.

#include "ui/about/rotozoomframe.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class RotoZoomer {
public:
  // The palette index the glyphs are drawn at (pure red in the classic
  // 256-colour system palette), high on the ramp.
  static constexpr std::uint8_t GlyphIndex = 249;
  static constexpr int FramesPerSecond = 18;

  // Renders `text` (Arial Black, heights in points at `dpi`) into the texture
  // for a panel of `panel` pixels, in a new random colour ramp, from frame 0.
  // False, and nothing runs, when the panel or the text has no size.
  bool start(const QString& text, int fontHeight, int fontWidth, QSize panel, int dpi);
  void stop();
  bool running() const { return m_computer != nullptr; }

  // Computes the next frame and colours it into `picture` (the panel's size,
  // Format_RGB32), top row first; returns the part it drew.
  QRect drawNext(QImage& picture);
  // The ramp's colour of index 0: the panel before the first frame.
  QRgb background() const { return m_palette[0]; }
  // Frames computed since start.
  std::int64_t frameNumber() const { return m_frameNumber.load(); }
  int colourChannel() const { return m_channel; }

  // The texture of a text, as start() renders it: Wt x Ht, bottom row first,
  // GlyphIndex where a glyph covers the pixel, else 0.
  static rotozoom::Texture renderTexture(const QString& text, int fontHeight, int fontWidth, int dpi);

private:
  rotozoom::Texture m_texture;
  std::unique_ptr<rotozoom::FrameComputer> m_computer;
  int m_channel = 0;
  std::array<QRgb, 256> m_palette{};           // the ramp of m_channel
  std::atomic<std::int64_t> m_frameNumber{0};  // written by the thread drawing the frames
};
