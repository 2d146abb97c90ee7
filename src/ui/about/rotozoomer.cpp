/*
 * Draws a text once into a texture of palette indexes and then renders numbered frames of it into
 * a caller's image. start() builds the texture, the frame computer and the colour ramp; each
 * successful drawNext() advances the computer by one frame and translates its indexes through the
 * palette. Until start() has succeeded, and again after stop(), drawNext() draws nothing.
 */
#include "ui/about/rotozoomer.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace {

// Points to pixels, rounded as the classic MulDiv does.
int pointsToPixels(int points, int dpi) {
  // 12 points at 96 dpi give 12 * 96 / 72 = 16 pixels.
  return static_cast<int>(std::lround(static_cast<double>(points) * dpi / 72.0));
}

// Arial Black of `height` pixels whose average character is `width` pixels
// wide.
QFont titleFont(int height, int width) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(std::max(1, height));
  font.setWeight(QFont::Black);
  font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::ForceOutline));
  // The stretch is a percentage of the natural width: with a natural average of 10 pixels and 15
  // wanted it becomes 150.
  const int natural = QFontMetrics(font).averageCharWidth();
  if (natural > 0 && width > 0)
    font.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * width / natural)), 1, 4000));
  return font;
}

}  // namespace

rotozoom::Texture RotoZoomer::renderTexture(const QString& text, int fontHeight, int fontWidth, int dpi) {
  const QFont font = titleFont(pointsToPixels(fontHeight, dpi), pointsToPixels(fontWidth, dpi));
  const QFontMetrics metrics(font);
  const int w = metrics.horizontalAdvance(text);
  const int h = metrics.lineSpacing();
  rotozoom::Texture texture(rotozoom::textureWidth(w), rotozoom::textureHeight(h));

  QImage picture(texture.width, texture.height, QImage::Format_RGB32);
  picture.fill(Qt::black);
  {
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(QColor(255, 0, 0));
    painter.drawText(QRect(0, 0, texture.width, texture.height), Qt::AlignCenter | Qt::TextSingleLine, text);
  }
  for (int row = 0; row < texture.height; ++row) {
    // Texture rows run from bottom to top, so row 0 takes the picture's last line.
    const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(texture.height - 1 - row));
    for (int x = 0; x < texture.width; ++x)
      texture.at(x, row) = qRed(line[x]) >= 128 ? GlyphIndex : 0;
  }
  return texture;
}

bool RotoZoomer::start(const QString& text, int fontHeight, int fontWidth, QSize panel, int dpi) {
  stop();
  if (panel.width() <= 0 || panel.height() <= 0 || text.isEmpty())
    return false;
  m_texture = renderTexture(text, fontHeight, fontWidth, dpi);
  m_computer = std::make_unique<rotozoom::FrameComputer>(m_texture, panel.width(), panel.height());

  // Red, green or blue, drawn afresh on every start: consecutive starts
  // may show the same ramp.
  m_channel = static_cast<int>(QRandomGenerator::global()->bounded(3));
  m_palette = rotozoom::colourRamp(m_channel);
  m_frameNumber = 0;
  return true;
}

void RotoZoomer::stop() {
  // The computer was built from m_texture, so it goes before the texture is emptied.
  m_computer.reset();
  m_texture = {};
}

QRect RotoZoomer::drawNext(QImage& picture) {
  if (!m_computer || picture.format() != QImage::Format_RGB32 ||
      picture.width() != m_computer->visibleWidth() || picture.height() != m_computer->height())
    return {};
  // The first frame after start() is number 1; a picture refused above does not use up a number.
  const std::int64_t r = m_frameNumber.load() + 1;
  m_computer->step(r);
  m_frameNumber.store(r);
  const auto& output = m_computer->output();
  const int height = m_computer->height();
  const int width = m_computer->visibleWidth();
  // Output rows lie width() apart and only visibleWidth() pixels of each are copied, so the stride
  // must not be taken from the picture.
  const std::size_t stride = m_computer->width();
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* from = output.data() + y * stride;
    auto* to = reinterpret_cast<QRgb*>(picture.scanLine(height - 1 - y));
    for (int x = 0; x < width; ++x)
      to[x] = m_palette[from[x]];
  }
  return picture.rect();
}
