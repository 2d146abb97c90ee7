#pragma once
// TSpectrum turns one frame of FFT magnitudes into a small picture of bars
// (or one-pixel lines) with peak marks that sink back slowly. It paints into
// an off-screen image of its own and copies the finished frame to the target
// in one block, so a viewer never sees a half-drawn frame.
//
// Drawing follows the usual raster conventions: the end point of a line and
// the right and bottom edges of a rectangle are not painted; everything
// outside the image is clipped away.

#include <QColor>
#include <QImage>
#include <QRect>

#include <array>

class QPainter;

class TSpectrum {
public:
  static constexpr int Columns = 129;      // columns computed per frame
  static constexpr int FrameLength = 513;  // floats in one FFT frame
  using Frame = std::array<float, FrameLength>;

  TSpectrum(int width, int height);

  // Updates the levels from `frame` and paints the result into `target` at
  // its top-left corner; `x`, `y` shift the drawing inside the frame.
  void Draw(QPainter& target, const Frame& frame, int x, int y);
  // The same into a picture: copied row by row where it has BackBuffer's
  // format, without setting up a painter for every frame.
  void Draw(QImage& target, const Frame& frame, int x, int y);
  // The part of the picture the last Draw changed: empty when the frame
  // looks as the one before (silence, say), all of it after the first.
  QRect changedRect() const { return m_changed; }

  QImage BackBuffer;  // the frame is painted here
  QImage Backdrop;    // copied into each cleared frame when UseBackdrop
  QColor BackgroundColour = Qt::black;
  int MaxLevel = 100;  // upper limit of a level, pixels
  QColor BarColour = QColor(255, 255, 255);
  QColor PeakColour = QColor(255, 255, 0);
  int Style = 0;    // 0 lines, 1 bars, others draw nothing
  int BinStep = 1;  // column i reads bin i * BinStep + 5
  bool ClearEachFrame = true;
  bool UseBackdrop = false;
  int PeakDrop = 1;  // pixels a peak sinks per frame
  int BarDrop = 3;   // pixels a bar sinks per frame
  int BarWidth = 5;  // bars are BarWidth + 1 pixels apart
  bool ShowPeaks = true;
  std::array<int, Columns> PeakLevels{};
  std::array<int, Columns> BarLevels{};

private:
  int levelOf(const Frame& frame, int column) const;
  void updateLevels(int column, int level);
  void clear();
  void drawColumn(int column, int x, int y);
  void drawLineColumn(int column, int x, int y);
  void drawBarColumn(int column, int x, int y);
  void paintVerticalLine(int x, int yFrom, int yTo, QColor colour);
  void paintHorizontalLine(int xFrom, int xTo, int y, QColor colour);
  void paintRect(int left, int top, int right, int bottom, QColor colour);
  void paintPixel(int x, int y, QColor colour);
  void drawFrame(const Frame& frame, int x, int y);
  QRect findChange() const;

  QImage m_previous;  // the frame before, to find what changed
  QRect m_changed;
};
