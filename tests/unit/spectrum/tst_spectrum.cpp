// TSpectrum's Draw, checked pixel by pixel on small frames. Pictures are
// written as rows of characters: '.' background, 'B' bar colour, 'P' peak
// colour, 'D' the backdrop's colour.
#include "playback/spectrum.h"

#include <QPainter>
#include <QTest>

namespace {

using Frames = QList<QList<float>>;

struct Setup {
  int style = 0;
  int width = 8;
  int height = 6;
  int barWidth = 1;
  int y = 0;
};

// Element 5 is what column 0 shows, so the first value in the list drives the leftmost bar and the
// rest follow one column each at BinStep 1. The braces zero all other elements, so a short list,
// or an empty one, means silence elsewhere. The list must fit in the frame behind those five
// elements.
TSpectrum::Frame frameOf(const QList<float>& leading) {
  TSpectrum::Frame frame{};
  for (int i = 0; i < leading.size(); ++i) {
    frame[5 + i] = leading[i];
  }
  return frame;
}

// Plays the frames in order and returns the picture after the last one. Levels stay in the
// spectrum between frames and between calls, so a second call goes on from where the first
// stopped. The target is new and unfilled each time, so whatever is kept from an earlier frame can
// only come from BackBuffer.
QImage drawAll(TSpectrum& spectrum, const Frames& frames, int y) {
  QImage target(spectrum.BackBuffer.size(), QImage::Format_RGB32);
  for (const QList<float>& leading : frames) {
    QPainter painter(&target);
    spectrum.Draw(painter, frameOf(leading), 0, y);
  }
  return target;
}

// The first matching colour wins, so a test needs distinct colours for the letters to mean
// anything. Blue is fixed here, so a backdrop shows as 'D' only when it is filled with Qt::blue. A
// '?' in a failed comparison points to a colour that none of these account for.
QStringList picture(const QImage& image, const TSpectrum& spectrum) {
  QStringList rows;
  for (int y = 0; y < image.height(); ++y) {
    QString row;
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      if (pixel == spectrum.BackgroundColour.rgb()) {
        row += u'.';
      } else if (pixel == spectrum.BarColour.rgb()) {
        row += u'B';
      } else if (pixel == spectrum.PeakColour.rgb()) {
        row += u'P';
      } else if (pixel == QColor(Qt::blue).rgb()) {
        row += u'D';
      } else {
        row += u'?';
      }
    }
    rows << row;
  }
  return rows;
}

}  // namespace

// Each test builds its own TSpectrum, because levels and BackBuffer carry over from frame to frame
// and would leak from one test into the next.
class SpectrumTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void defaults();
  void draw_data();
  void draw();
  void levelsSinkToZero();
  void mainWindowPicture();
  void backdropAndKeptFrame();
  void binsOutsideTheFrameReadAsSilence();
  void copiesOnlyItsOwnArea();
  void changedRect();
  void pictureTargetGetsThePainterPicture();
};

void SpectrumTest::defaults() {
  const TSpectrum spectrum(308, 26);
  QCOMPARE(spectrum.BackBuffer.size(), QSize(308, 26));
  QCOMPARE(spectrum.Backdrop.size(), QSize(308, 26));
  QCOMPARE(spectrum.BackgroundColour, QColor(0, 0, 0));
  QCOMPARE(spectrum.MaxLevel, 100);
  QCOMPARE(spectrum.BarColour, QColor(255, 255, 255));
  QCOMPARE(spectrum.PeakColour, QColor(255, 255, 0));
  QCOMPARE(spectrum.Style, 0);
  QCOMPARE(spectrum.BinStep, 1);
  QVERIFY(spectrum.ClearEachFrame);
  QVERIFY(!spectrum.UseBackdrop);
  QCOMPARE(spectrum.PeakDrop, 1);
  QCOMPARE(spectrum.BarDrop, 3);
  QCOMPARE(spectrum.BarWidth, 5);
  QVERIFY(spectrum.ShowPeaks);
  // The drop per frame is taken from the stored levels, so a first frame gives the expected
  // heights only if they start at 0.
  for (int i = 0; i < TSpectrum::Columns; ++i) {
    QCOMPARE(spectrum.PeakLevels[i], 0);
    QCOMPARE(spectrum.BarLevels[i], 0);
  }
}

// Levels: 0.005 -> 2, 0.007 -> 3, -0.007 -> 3, 0.2 -> 100 (the cap).
void SpectrumTest::draw_data() {
  QTest::addColumn<int>("style");
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("y");
  QTest::addColumn<bool>("showPeaks");
  QTest::addColumn<Frames>("frames");
  QTest::addColumn<QStringList>("expected");

  // As levels these are 2, 3, 0 and 100. In the bar style with BarWidth 1, column c stands at x =
  // 2c; in the line style it stands at x = c.
  const QList<float> mixed{0.005f, 0.007f, 0.0f, 0.2f};
  QTest::newRow("zeros, bars: peaks of height 0 lie just below the image")
      << 1 << 8 << 0 << true << Frames{{}}
      << QStringList{"........", "........", "........", "........", "........", "........"};
  QTest::newRow("zeros, lines: nothing inside the image")
      << 0 << 8 << 0 << true << Frames{{}}
      << QStringList{"........", "........", "........", "........", "........", "........"};
  QTest::newRow("zeros, bars, Y -1: peak dashes on the bottom row")
      << 1 << 8 << -1 << true << Frames{{}}
      << QStringList{"........", "........", "........", "........", "........", "P.P.P.P."};
  // A line of level n fills n - 1 pixels and its peak adds the one above, here in the bar colour.
  // Level 2 in column 0 gives row 5 from the line and row 4 from the peak; the next case, without
  // peaks, keeps row 5 alone.
  QTest::newRow("lines: end point left out, peaks above")
      << 0 << 6 << 0 << true << Frames{mixed}
      << QStringList{"...B..", "...B..", "...B..", ".B.B..", "BB.B..", "BB.B.."};
  QTest::newRow("lines without peaks")
      << 0 << 6 << 0 << false << Frames{mixed}
      << QStringList{"...B..", "...B..", "...B..", "...B..", ".B.B..", "BB.B.."};
  QTest::newRow("bars cover a peak of their own height")
      << 1 << 8 << 0 << true << Frames{mixed}
      << QStringList{"......B.", "......B.", "......B.", "..B...B.", "B.B...B.", "B.B...B."};
  QTest::newRow("negative magnitudes count by their size")
      << 1 << 8 << 0 << true << Frames{{-0.005f, -0.007f, 0.0f, -0.2f}}
      << QStringList{"......B.", "......B.", "......B.", "..B...B.", "B.B...B.", "B.B...B."};
  // Level 25 is far taller than the image, so the bar is cut at the top. Y -1 lifts the drawing by
  // one row, which leaves row 5 empty.
  QTest::newRow("0.05 reaches the top row with Y -1, bottom row empty")
      << 1 << 8 << -1 << true << Frames{{0.05f, 0.05f, 0.05f, 0.05f}}
      << QStringList{"B.B.B.B.", "B.B.B.B.", "B.B.B.B.", "B.B.B.B.", "B.B.B.B.", "........"};
  // Column 0 starts with bar and peak at 3. The silent frame takes the bar to 0 and the peak to 2,
  // which is row 6 - 2 = 4. Column 1 only falls from 100 to 97, so it still fills the height.
  QTest::newRow("bars sink by 3, peaks by 1")
      << 1 << 8 << 0 << true << Frames{{0.007f, 0.2f}, {}}
      << QStringList{"..B.....", "..B.....", "..B.....", "..B.....", "P.B.....", "..B....."};
  QTest::newRow("bars sink without peaks shown")
      << 1 << 8 << 0 << false << Frames{{0.007f, 0.2f}, {}}
      << QStringList{"..B.....", "..B.....", "..B.....", "..B.....", "..B.....", "..B....."};
  // The buffer is still cleared, so the result is plain background.
  QTest::newRow("another style draws nothing")
      << 2 << 8 << 0 << true << Frames{mixed}
      << QStringList{"........", "........", "........", "........", "........", "........"};
}

void SpectrumTest::draw() {
  QFETCH(int, style);
  QFETCH(int, width);
  QFETCH(int, y);
  QFETCH(bool, showPeaks);
  QFETCH(Frames, frames);
  QFETCH(QStringList, expected);

  TSpectrum spectrum(width, 6);
  spectrum.Style = style;
  spectrum.BarWidth = 1;
  spectrum.ShowPeaks = showPeaks;
  const QImage image = drawAll(spectrum, frames, y);
  QCOMPARE(picture(image, spectrum), expected);
}

// The levels keep changing with every frame, whatever the style, and stop at 0.
void SpectrumTest::levelsSinkToZero() {
  // Style 7 draws nothing, yet its levels must move just as in the other two.
  for (int style : {0, 1, 7}) {
    TSpectrum spectrum(4, 4);
    spectrum.Style = style;
    drawAll(spectrum, Frames{{0.2f, -0.05f}}, 0);
    QCOMPARE(spectrum.BarLevels[0], 100);
    QCOMPARE(spectrum.PeakLevels[1], 25);
    // Ten silent frames take 30 off a bar and 10 off a peak: 100 becomes 70 and 90. Column 1
    // starts at 25, so its bar would pass below zero and has to stop at 0, while its peak reaches
    // 15.
    drawAll(spectrum, Frames(10, QList<float>{}), 0);
    QCOMPARE(spectrum.BarLevels[0], 70);
    QCOMPARE(spectrum.PeakLevels[0], 90);
    QCOMPARE(spectrum.BarLevels[1], 0);
    QCOMPARE(spectrum.PeakLevels[1], 15);
    drawAll(spectrum, Frames(100, QList<float>{}), 0);
    QCOMPARE(spectrum.BarLevels[0], 0);
    QCOMPARE(spectrum.PeakLevels[0], 0);
    QCOMPARE(spectrum.BarLevels[128], 0);
  }
}

// The main window's renderer: 308 x 26, amber bars 3 wide and 4 apart, Y -1.
void SpectrumTest::mainWindowPicture() {
  TSpectrum spectrum(308, 26);
  spectrum.BarColour = QColor(253, 217, 32);
  spectrum.PeakColour = Qt::white;
  spectrum.Style = 1;
  spectrum.BarWidth = 3;

  // The silent frame has to come first: after the loud one, bars and peaks would still be sinking.
  // With every level at 0, Y -1 brings the peaks up to row 25, the bottom one.
  QImage silent = drawAll(spectrum, Frames{{}}, -1);
  for (int x = 0; x < 308; ++x) {
    const QColor expected = x % 4 < 3 ? QColor(Qt::white) : QColor(Qt::black);
    QCOMPARE(silent.pixelColor(x, 25), expected);
    QCOMPARE(silent.pixelColor(x, 0), QColor(Qt::black));
  }

  // Level 25 fills rows 0 to 24 and covers the peaks. The 308 pixels hold 77 columns of 4, so 129
  // values are more than enough to fill the width.
  QImage loud = drawAll(spectrum, Frames{QList<float>(129, 0.05f)}, -1);
  for (int x = 0; x < 308; ++x) {
    const QColor bar = x % 4 < 3 ? QColor(253, 217, 32) : QColor(Qt::black);
    QCOMPARE(loud.pixelColor(x, 0), bar);
    QCOMPARE(loud.pixelColor(x, 24), bar);
    QCOMPARE(loud.pixelColor(x, 25), QColor(Qt::black));
  }
}

void SpectrumTest::backdropAndKeptFrame() {
  TSpectrum spectrum(4, 3);
  spectrum.Style = 1;
  spectrum.BarWidth = 1;
  spectrum.Backdrop.fill(Qt::blue);
  spectrum.UseBackdrop = true;
  QImage image = drawAll(spectrum, Frames{{0.0f, 0.003f}}, 0);
  QCOMPARE(picture(image, spectrum), (QStringList{"DDDD", "DDDD", "DDBD"}));

  // With neither backdrop nor clearing, the new bar is drawn over the old picture. Column 1 sinks
  // from 1 to 0, but its pixel at x = 2 stays because nothing wipes it.
  spectrum.UseBackdrop = false;
  spectrum.ClearEachFrame = false;
  spectrum.ShowPeaks = false;
  image = drawAll(spectrum, Frames{{0.2f}}, 0);
  QCOMPARE(picture(image, spectrum), (QStringList{"BDDD", "BDDD", "BDBD"}));
}

void SpectrumTest::binsOutsideTheFrameReadAsSilence() {
  TSpectrum::Frame frame;
  frame.fill(0.2f);
  QImage target(4, 4, QImage::Format_RGB32);
  // Column 0 reads element 5 whatever the step, while column 128 lands at 5 + 128 * step, such as
  // 517 for step 4 or -123 for step -1. The whole frame is loud, so a 0 there shows that the index
  // was treated as outside.
  for (int step : {4, 100, -1, -1000}) {
    TSpectrum spectrum(4, 4);
    spectrum.BinStep = step;
    QPainter painter(&target);
    spectrum.Draw(painter, frame, 0, 0);
    QCOMPARE(spectrum.BarLevels[0], 100);
    QCOMPARE(spectrum.BarLevels[128], 0);
  }
}

void SpectrumTest::copiesOnlyItsOwnArea() {
  TSpectrum spectrum(3, 2);
  QImage target(5, 4, QImage::Format_RGB32);
  target.fill(Qt::red);
  QPainter painter(&target);
  spectrum.Draw(painter, TSpectrum::Frame{}, 0, 0);
  painter.end();
  // The last pixel inside the 3 x 2 area, then its neighbours just past the right and bottom
  // edges, which must keep the red.
  QCOMPARE(target.pixelColor(2, 1), QColor(Qt::black));
  QCOMPARE(target.pixelColor(3, 1), QColor(Qt::red));
  QCOMPARE(target.pixelColor(0, 2), QColor(Qt::red));
}

// What a frame changed: all of the picture at first, nothing when it looks
// as the frame before, else the bounds of the pixels that differ.
void SpectrumTest::changedRect() {
  TSpectrum spectrum(8, 6);
  spectrum.Style = 1;
  spectrum.BarWidth = 1;  // column c is the bar at x = 2c
  QImage target(8, 6, QImage::Format_RGB32);
  QPainter painter(&target);
  spectrum.Draw(painter, frameOf({0.004f, 0.006f}), 0, 0);
  QCOMPARE(spectrum.changedRect(), QRect(0, 0, 8, 6));
  spectrum.Draw(painter, frameOf({0.004f, 0.006f}), 0, 0);
  QVERIFY(spectrum.changedRect().isEmpty());
  spectrum.Draw(painter, frameOf({0.004f, 0.006f, 0.0f, 0.008f}), 0, 0);
  QCOMPARE(spectrum.changedRect(), QRect(6, 2, 1, 4));  // column 3 rose to 4 pixels
  // Silence: the first two bars sink, and then nothing moves any more.
  spectrum.Draw(painter, frameOf({}), 0, 0);
  // The bar at x = 6 falls from 4 to 1 and its peak to 3, so row 2 clears there. The bar at x = 0
  // goes from 2 to 0, leaving its peak on row 5. The bounds of all changes thus run from (0, 2) to
  // (6, 5), both corners included.
  QCOMPARE(spectrum.changedRect(), QRect(QPoint(0, 2), QPoint(6, 5)));
  // The highest peak left is at 3 and loses 1 a frame, so the picture is empty after three frames
  // and the last of the eight changes nothing.
  for (int i = 0; i < 8; ++i) {
    spectrum.Draw(painter, frameOf({}), 0, 0);
  }
  QVERIFY(spectrum.changedRect().isEmpty());
  painter.end();
  QCOMPARE(picture(target, spectrum), QStringList(6, QStringLiteral("........")));
}

// Drawn into a picture of BackBuffer's format (copied row by row) or of
// another format (through a painter), a frame looks as a painter draws it.
void SpectrumTest::pictureTargetGetsThePainterPicture() {
  // Several frames, so that sinking bars and peaks are compared too. The last one shows a bar of 4
  // at x = 0 and peaks on the bottom row at x = 2 and x = 4.
  const Frames frames = {{0.01f, 0.002f, 0.006f}, {0.0f, 0.004f}, {0.008f}};
  TSpectrum painted(8, 6);
  painted.Style = 1;
  const QImage expected = drawAll(painted, frames, 0);
  for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
    TSpectrum spectrum(8, 6);
    spectrum.Style = 1;
    QImage target(8, 6, format);
    for (const QList<float>& leading : frames) {
      spectrum.Draw(target, frameOf(leading), 0, 0);
    }
    // Images of different formats do not compare as equal, so the target is first brought to the
    // format of the expected picture.
    QCOMPARE(target.convertToFormat(QImage::Format_RGB32), expected);
  }
}

// Painting on QImage needs no GUI application, so the tests run with a core application only.
QTEST_GUILESS_MAIN(SpectrumTest)
#include "tst_spectrum.moc"
