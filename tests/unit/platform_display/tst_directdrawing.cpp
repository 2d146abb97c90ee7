// Drawing into a real window on the test desktop's X server through a
// connection of our own, read back from the server.

#include "platform/display/directdrawing.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QTest>

namespace {

class PlainWindow : public QRasterWindow {
protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), Qt::black); }
};

// A picture whose every pixel differs from its neighbours.
QImage pattern(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.setPixel(x, y, qRgb(x * 7 % 256, y * 11 % 256, (x + y) * 13 % 256));
    }
  }
  return image;
}

// The window's pixels as the server holds them.
QImage onScreen(const QWindow& window) {
  return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class TestDirectDrawing : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() {
    m_window.resize(120, 80);
    m_window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    // The toolkit's first paint is on the server before we draw over it.
    QTRY_COMPARE(onScreen(m_window).pixel(5, 5), qRgb(0, 0, 0));
  }

  void noWindowNoDrawing() { QVERIFY(platform::DirectDrawing::open(0) == nullptr); }

  // Whole rows and a narrower part (packed rows), then a scroll by one pixel
  // in a pixmap, as a scrolling text does it; the toolkit's pixels around stay.
  void putsAndScrolls() {
    auto drawing = platform::DirectDrawing::open(m_window.winId());
    QVERIFY(drawing != nullptr);
    const QImage picture = pattern(60, 30);
    drawing->putImage(picture, picture.rect(), QPoint(10, 5));
    drawing->putImage(picture, QRect(20, 10, 1, 15), QPoint(100, 50));
    QVERIFY(drawing->sync());
    QImage shown = onScreen(m_window);
    QCOMPARE(shown.copy(10, 5, 60, 30), picture);
    QCOMPARE(shown.copy(100, 50, 1, 15), picture.copy(20, 10, 1, 15));
    QCOMPARE(shown.pixel(9, 5), qRgb(0, 0, 0));
    QCOMPARE(shown.pixel(101, 50), qRgb(0, 0, 0));

    const quint32 pixmap = drawing->createPixmap(QSize(60, 30));
    QVERIFY(pixmap != 0);
    drawing->putImage(pixmap, picture, picture.rect(), QPoint(0, 0));
    drawing->copyArea(pixmap, QRect(1, 0, 59, 30), -1, 0);
    drawing->putImage(pixmap, picture, QRect(0, 0, 1, 30), QPoint(59, 0));
    drawing->copyToWindow(pixmap, QRect(0, 0, 60, 30), QPoint(10, 5));
    QVERIFY(drawing->flush());
    QVERIFY(drawing->sync());
    shown = onScreen(m_window);
    QCOMPARE(shown.copy(10, 5, 59, 30), picture.copy(1, 0, 59, 30));
    QCOMPARE(shown.copy(69, 5, 1, 30), picture.copy(0, 0, 1, 30));
    drawing->freePixmap(pixmap);
  }

  // A part reaching out of the picture is cut to it, landing where its
  // pixels would have.
  void partClippedToPicture() {
    auto drawing = platform::DirectDrawing::open(m_window.winId());
    QVERIFY(drawing != nullptr);
    const QImage picture = pattern(10, 10);
    drawing->putImage(picture, QRect(-5, -5, 10, 10), QPoint(40, 40));
    QVERIFY(drawing->sync());
    QCOMPARE(onScreen(m_window).copy(45, 45, 5, 5), picture.copy(0, 0, 5, 5));
  }

private:
  PlainWindow m_window;
};

QTEST_MAIN(TestDirectDrawing)
#include "tst_directdrawing.moc"
