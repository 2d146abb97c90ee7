/*
 * Each Draw updates the column levels from the frame, paints them into BackBuffer, compares that
 * picture with the one kept from the call before and then copies it to the target. The levels
 * carry over between calls, so the speed at which bars and peaks sink follows how often Draw is
 * called. Column painting ends in paintRect, which does the clipping, so the callers may pass
 * coordinates outside the image.
 */
#include "playback/spectrum.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

TSpectrum::TSpectrum(int width, int height)
    : BackBuffer(width, height, QImage::Format_RGB32),
      Backdrop(width, height, QImage::Format_RGB32) {
  // QImage leaves new pixels uninitialised, so both pictures are filled before anything reads
  // them. With ClearEachFrame off, drawFrame never repeats this fill.
  BackBuffer.fill(BackgroundColour);
  Backdrop.fill(BackgroundColour);
}

void TSpectrum::Draw(QPainter& target, const Frame& frame, int x, int y) {
  drawFrame(frame, x, y);
  // Source mode replaces the target's pixels whatever mode the caller had set; that mode is put
  // back afterwards. The shift by x and y is already in the picture, hence the copy to 0, 0.
  const QPainter::CompositionMode mode = target.compositionMode();
  target.setCompositionMode(QPainter::CompositionMode_Source);
  target.drawImage(0, 0, BackBuffer);
  target.setCompositionMode(mode);
}

void TSpectrum::Draw(QImage& target, const Frame& frame, int x, int y) {
  if (target.format() != BackBuffer.format() || BackBuffer.depth() != 32) {
    QPainter painter(&target);
    Draw(painter, frame, x, y);
    return;
  }
  drawFrame(frame, x, y);
  // Both rectangles start at 0, 0, so the overlap is the smaller width and height: a 200x50 target
  // and a 129x60 buffer share 129x50 pixels, and no row is read or written past its end.
  const QRect copied = target.rect() & BackBuffer.rect();
  const auto bytes = size_t(copied.width()) * sizeof(QRgb);
  for (int row = 0; row < copied.height(); ++row) {
    std::memcpy(target.scanLine(row), BackBuffer.constScanLine(row), bytes);
  }
}

// Levels and picture of one frame, and what changed since the last.
void TSpectrum::drawFrame(const Frame& frame, int x, int y) {
  if (ClearEachFrame) {
    clear();
  }
  for (int column = 0; column < Columns; ++column) {
    updateLevels(column, levelOf(frame, column));
    drawColumn(column, x, y);
  }
  // The comparison has to come before m_previous is overwritten, or the frame would be compared
  // with itself.
  m_changed = findChange();
  if (m_previous.size() != BackBuffer.size() || m_previous.format() != BackBuffer.format()) {
    // A deep copy gives m_previous pixels of its own, which later frames of the same size and
    // format overwrite in place.
    m_previous = BackBuffer.copy();
  } else if (!m_changed.isEmpty()) {
    std::memcpy(m_previous.bits(), BackBuffer.constBits(), size_t(BackBuffer.sizeInBytes()));
  }
}

// Whole rows are compared first, then the changed rows' pixels from both
// ends inwards.
QRect TSpectrum::findChange() const {
  // On the first frame m_previous is still a null image, so the sizes differ and the whole picture
  // counts as changed.
  if (m_previous.size() != BackBuffer.size() || m_previous.format() != BackBuffer.format() ||
      BackBuffer.depth() != 32) {
    return BackBuffer.rect();
  }
  const int width = BackBuffer.width();
  const auto rowBytes = size_t(width) * sizeof(QRgb);
  int top = -1;
  int bottom = -1;
  for (int row = 0; row < BackBuffer.height(); ++row) {
    if (std::memcmp(BackBuffer.constScanLine(row), m_previous.constScanLine(row), rowBytes) != 0) {
      top = top < 0 ? row : top;
      bottom = row;
    }
  }
  if (top < 0) {
    return {};
  }
  int left = width;
  int right = -1;
  for (int row = top; row <= bottom; ++row) {
    const auto* now = reinterpret_cast<const QRgb*>(BackBuffer.constScanLine(row));
    const auto* before = reinterpret_cast<const QRgb*>(m_previous.constScanLine(row));
    // Only pixels left of the best edge so far can widen the area: once a row gives left = 10,
    // later rows look at 0 to 9 only. The loop from the right works the same way.
    for (int column = 0; column < left; ++column) {
      if (now[column] != before[column]) {
        left = column;
        break;
      }
    }
    for (int column = width - 1; column > right; --column) {
      if (now[column] != before[column]) {
        right = column;
        break;
      }
    }
  }
  // A QRect made from two points includes both, so left 3 and right 7 give a width of 5.
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Bins outside the frame (a large or negative BinStep) read as silence, and
// a magnitude that is not a number counts as none.
int TSpectrum::levelOf(const Frame& frame, int column) const {
  // The product is computed in 64 bits so that a large BinStep cannot overflow. With BinStep 4,
  // column 126 reads bin 509, while column 127 would need bin 513 and gets 0.
  const long long bin = static_cast<long long>(column) * BinStep + 5;
  if (bin < 0 || bin >= FrameLength) {
    return 0;
  }
  const double magnitude = std::fabs(static_cast<double>(frame[bin])) * 500.0;
  if (std::isnan(magnitude)) {
    return 0;
  }
  // The limit is applied before the cast, since converting a double beyond the range of int is
  // undefined. A magnitude of 0.1 gives level 50.
  if (magnitude >= MaxLevel) {
    return MaxLevel;
  }
  return static_cast<int>(magnitude);
}

// A level at or above the stored one is taken at once; otherwise the stored one sinks by its drop,
// but not below 0. In silence a bar at 10 goes to 7, 4, 1 and 0 with the default BarDrop.
void TSpectrum::updateLevels(int column, int level) {
  int& peak = PeakLevels[column];
  int& bar = BarLevels[column];
  peak = level >= peak ? level : peak - PeakDrop;
  bar = level >= bar ? level : bar - BarDrop;
  peak = std::max(peak, 0);
  bar = std::max(bar, 0);
}

void TSpectrum::clear() {
  // The plain fill comes first because a Backdrop smaller than the buffer would leave the rest of
  // the old frame standing.
  BackBuffer.fill(BackgroundColour);
  if (UseBackdrop) {
    QPainter painter(&BackBuffer);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, Backdrop);
  }
}

void TSpectrum::drawColumn(int column, int x, int y) {
  if (Style == 0) {
    drawLineColumn(column, x, y);
  } else if (Style == 1) {
    drawBarColumn(column, x, y);
  }
}

void TSpectrum::drawLineColumn(int column, int x, int y) {
  // With y 0 this is the row just below the image, so a peak at level 0 is clipped away and stays
  // invisible.
  const int bottom = y + BackBuffer.height();
  paintVerticalLine(x + column, bottom, bottom - BarLevels[column], BarColour);
  if (ShowPeaks) {
    paintPixel(x + column, bottom - PeakLevels[column], BarColour);
  }
}

void TSpectrum::drawBarColumn(int column, int x, int y) {
  const int bottom = y + BackBuffer.height();
  const int left = x + (BarWidth + 1) * column;
  // The peak goes in before the bar: at equal levels both cover the same row and the bar hides the
  // mark, which shows only once the bar has sunk below it.
  if (ShowPeaks) {
    paintHorizontalLine(left, left + BarWidth, bottom - PeakLevels[column], PeakColour);
  }
  paintRect(left, bottom - BarLevels[column], left + BarWidth, bottom, BarColour);
}

// From (x, yFrom) towards (x, yTo); the end point is left out.
void TSpectrum::paintVerticalLine(int x, int yFrom, int yTo, QColor colour) {
  if (yFrom == yTo) {
    return;
  }
  // Drawing upwards shifts both bounds by one, so the start is painted and the end is not: from 10
  // to 7 fills rows 8 to 10.
  const int top = yTo < yFrom ? yTo + 1 : yFrom;
  const int bottom = yTo < yFrom ? yFrom + 1 : yTo;
  paintRect(x, top, x + 1, bottom, colour);
}

void TSpectrum::paintHorizontalLine(int xFrom, int xTo, int y, QColor colour) {
  if (xFrom == xTo) {
    return;
  }
  const int left = xTo < xFrom ? xTo + 1 : xFrom;
  const int right = xTo < xFrom ? xFrom + 1 : xTo;
  paintRect(left, y, right, y + 1, colour);
}

// Fills columns left..right-1 and rows top..bottom-1, clipped to the image.
void TSpectrum::paintRect(int left, int top, int right, int bottom, QColor colour) {
  const int x0 = std::max(std::min(left, right), 0);
  const int x1 = std::min(std::max(left, right), BackBuffer.width());
  const int y0 = std::max(std::min(top, bottom), 0);
  const int y1 = std::min(std::max(top, bottom), BackBuffer.height());
  if (x0 >= x1 || y0 >= y1) {
    return;
  }
  const QRgb rgb = colour.rgb();
  for (int row = y0; row < y1; ++row) {
    auto* line = reinterpret_cast<QRgb*>(BackBuffer.scanLine(row));
    std::fill(line + x0, line + x1, rgb);
  }
}

void TSpectrum::paintPixel(int x, int y, QColor colour) {
  paintRect(x, y, x + 1, y + 1, colour);
}
