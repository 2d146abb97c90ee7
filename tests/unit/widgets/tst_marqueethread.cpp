// The scrolling text drawn by its own thread into a real window on the test
// desktop's X server: what the server shows is what the ordinary paint draws
// at the same moment of the text's clock.

#include "ui/offthread/frametick.h"
#include "ui/widgets/imagebox.h"
#include "ui/widgets/mainview.h"
#include "ui/widgets/marquee.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QWindow>

class MarqueeThreadTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void init();
  void cleanup();
  void serverShowsWhatAPaintWould();
  void partlyUnderAnotherWindow();
  void coveredOrHiddenStepsOnTheTick();
  void spectrumFramesOnTheThread();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The text stopped where its clock stands: the server's pixels of its line
  // against a repaint at the same offset.
  void compareWithPaint(const char* when);
  // Another window over ours and away again: the server asks for the area
  // back, and the toolkit puts its own copy there.
  void exposeAgain();
  // Moves on by `steps` steps drawn on the thread.
  void stepOnThread(int steps);

  QWidget* m_window = nullptr;
  Marquee* m_marquee = nullptr;
  FrameTick* m_tick = nullptr;
  int m_exposes = 0;  // of m_window
};

void MarqueeThreadTest::init() {
  m_window = new QWidget;
  m_window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  m_window->setGeometry(40, 40, 300, 60);
  QPalette black = m_window->palette();
  black.setColor(QPalette::Window, Qt::black);
  black.setColor(QPalette::WindowText, QColor(192, 192, 192));
  m_window->setPalette(black);
  m_window->setAutoFillBackground(true);
  m_tick = new FrameTick(m_window);
  m_marquee = new Marquee(m_window);
  m_marquee->setGeometry(10, 30, 200, 15);
  m_marquee->setText(QStringLiteral(":: Artysta z bardzo długim nazwiskiem - Tytuł utworu ::"));
  m_marquee->setTick(m_tick);
  m_window->show();
  QVERIFY(QTest::qWaitForWindowExposed(m_window));
  m_window->windowHandle()->installEventFilter(this);
  QTRY_VERIFY(m_marquee->area().isOnThread());
}

void MarqueeThreadTest::cleanup() {
  delete m_window;
  m_window = nullptr;
}

void MarqueeThreadTest::stepOnThread(int steps) {
  const int until = m_marquee->area().threadSteps() + steps;
  QTRY_VERIFY(m_marquee->area().isOnThread() && m_marquee->area().threadSteps() >= until);
}

void MarqueeThreadTest::exposeAgain() {
  QWidget cover;
  cover.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  cover.setGeometry(m_window->geometry());
  cover.setStyleSheet(QStringLiteral("background: red"));
  cover.show();
  QVERIFY(QTest::qWaitForWindowExposed(&cover));
  const int exposed = m_exposes;
  cover.hide();
  // The toolkit has answered the server's expose, and its drawing is there.
  QTRY_VERIFY(m_exposes > exposed);
  QApplication::processEvents();
  QApplication::sync();
}

bool MarqueeThreadTest::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Expose) {
    ++m_exposes;
  }
  return QObject::eventFilter(watched, event);
}

void MarqueeThreadTest::compareWithPaint(const char* when) {
  m_marquee->setActive(false);
  QVERIFY(!m_marquee->area().isOnThread());
  const QImage screen =
      m_window->screen()->grabWindow(m_window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage shown = screen.copy(QRect(m_marquee->pos(), m_marquee->size()));
  const QImage painted = m_marquee->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (shown != painted) {
    QFAIL(qPrintable(QStringLiteral("%1: the line on the server differs from its repaint at offset %2")
                         .arg(QLatin1String(when))
                         .arg(m_marquee->offset())));
  }
  m_marquee->setActive(true);
}

// After steps, after the server asked for the window again, after a new
// text, and after an expose while the toolkit steps the text again (its
// copy of the line must have caught up when the thread let go of it).
void MarqueeThreadTest::serverShowsWhatAPaintWould() {
  QVERIFY(!m_tick->isRunning());  // the GUI thread does not wake for the steps
  stepOnThread(30);
  const int moved = m_marquee->offset();
  QVERIFY(moved >= 25);
  compareWithPaint("after steps");

  QTRY_VERIFY(m_marquee->area().isOnThread());
  stepOnThread(5);
  exposeAgain();
  stepOnThread(5);
  compareWithPaint("after an expose");

  QTRY_VERIFY(m_marquee->area().isOnThread());
  stepOnThread(5);
  m_marquee->setText(QStringLiteral(":: Inny wykonawca - Inny, też długi tytuł ::"));
  QCOMPARE(m_marquee->offset(), 0);
  stepOnThread(10);
  QVERIFY(m_marquee->offset() < moved);
  compareWithPaint("after a new text");

  m_marquee->area().setThreadAllowed(false);
  QTRY_VERIFY(!m_marquee->area().isOnThread());
  QVERIFY(m_tick->isRunning());
  exposeAgain();
  QTRY_VERIFY(m_marquee->offset() > 20);
  m_marquee->setActive(false);
  QApplication::processEvents();
  exposeAgain();
  const QImage screen =
      m_window->screen()->grabWindow(m_window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
  QCOMPARE(screen.copy(QRect(m_marquee->pos(), m_marquee->size())),
           m_marquee->grab().toImage().convertToFormat(QImage::Format_RGB32));
}

// Another window over the right part of the line: the part that shows
// keeps moving correctly, its pixels not taken from under the other window
// (where a window holds none of its own).
void MarqueeThreadTest::partlyUnderAnotherWindow() {
  QWidget cover;
  cover.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  const QPoint line = m_window->mapToGlobal(m_marquee->pos());
  cover.setGeometry(line.x() + 120, line.y() - 5, 120, 30);
  cover.setStyleSheet(QStringLiteral("background: red"));
  cover.show();
  QVERIFY(QTest::qWaitForWindowExposed(&cover));
  stepOnThread(40);
  m_marquee->setActive(false);
  const QImage screen =
      m_window->screen()->grabWindow(m_window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage painted = m_marquee->grab().toImage().convertToFormat(QImage::Format_RGB32);
  QCOMPARE(screen.copy(QRect(m_marquee->pos(), QSize(110, 15))), painted.copy(0, 0, 110, 15));
}

// A widget over the line, or the window hidden: the thread lets go, the
// tick steps the text (or nothing does), and it comes back after. A tick
// that runs for others meanwhile does not step the line as well.
void MarqueeThreadTest::coveredOrHiddenStepsOnTheTick() {
  // The tick running for another animation leaves the line to the thread.
  m_tick->hold(this);
  stepOnThread(5);
  const int tickPaints = m_tick->paints();
  stepOnThread(10);
  QCOMPARE(m_tick->paints(), tickPaints);
  m_tick->release(this);

  QLabel label(QStringLiteral("x"), m_window);
  label.setGeometry(100, 28, 20, 20);
  label.show();
  QTRY_VERIFY(!m_marquee->area().isOnThread());
  QVERIFY(m_tick->isRunning());
  const int offset = m_marquee->offset();
  QTRY_VERIFY(m_marquee->offset() > offset);
  label.hide();
  QTRY_VERIFY(m_marquee->area().isOnThread());
  QVERIFY(!m_tick->isRunning());

  m_window->hide();
  QVERIFY(!m_marquee->area().isOnThread());
  QVERIFY(!m_marquee->isScrolling());
  QVERIFY(!m_tick->isRunning());
  m_window->show();
  QVERIFY(QTest::qWaitForWindowExposed(m_window));
  QTRY_VERIFY(m_marquee->area().isOnThread());
  stepOnThread(5);
  compareWithPaint("shown again");
}

// The main window's face: its text and its picture both on the one thread,
// the GUI thread's tick idle; the picture on the server is the painter's
// last frame, after an expose too, and goes back to the widget when the
// frames stop.
void MarqueeThreadTest::spectrumFramesOnTheThread() {
  MainView view(nullptr);
  int frame = 0;
  view.setSpectrumPainter([&frame](QImage& picture) {
    // A bar that walks to the right, one column a frame.
    const int x = frame++ % picture.width();
    const int before = (x + picture.width() - 1) % picture.width();
    for (int y = 4; y < 20; ++y) {
      picture.setPixel(x, y, qRgb(253, 217, 32));
      picture.setPixel(before, y, qRgb(0, 0, 0));
    }
    return QRect(before, 4, 2, 16);
  });
  view.showPlaying(true);
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view));
  view.windowHandle()->installEventFilter(this);
  view.setSpectrumRunning(true);
  QTRY_VERIFY(view.spectrumArea().isOnThread() && view.ScrollingText->area().isOnThread());
  QVERIFY(!view.frameTick->isRunning());
  QTRY_VERIFY(view.spectrumArea().threadSteps() > 10);

  QWidget* saved = m_window;
  m_window = &view;
  exposeAgain();
  m_window = saved;
  const int shown = view.spectrumArea().threadSteps();
  QTRY_VERIFY(view.spectrumArea().threadSteps() > shown + 3);

  view.setSpectrumRunning(false);
  QVERIFY(!view.spectrumArea().isOnThread());
  QVERIFY(frame > 10);
  const QImage screen =
      view.screen()->grabWindow(view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage picture = view.VisImage->picture();
  QCOMPARE(screen.copy(QRect(view.VisImage->mapTo(&view, QPoint()), view.VisImage->size())), picture);
  const int x = (frame - 1) % picture.width();
  QCOMPARE(picture.pixel(x, 10), qRgb(253, 217, 32));
  QCOMPARE(picture.pixel((x + picture.width() - 1) % picture.width(), 10), qRgb(0, 0, 0));

  // On the tick again (the painter gone: nothing draws).
  view.setSpectrumPainter({});
  view.setSpectrumRunning(true);
  QVERIFY(!view.spectrumArea().isOnThread());
  QVERIFY(view.frameTick->isRunning());
  view.setSpectrumRunning(false);
}

QTEST_MAIN(MarqueeThreadTest)
#include "tst_marqueethread.moc"
