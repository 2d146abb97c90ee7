// The about window on the test desktop's X server: the title's frames go
// from the window's drawing thread straight into the window, without a
// paint on the GUI thread; what the server holds is what is checked. A
// widget over the panel sends the frames back through the toolkit.

#include "core/parametry.h"
#include "ui/about/rotozoomframe.h"
#include "ui/aboutUnit.h"
#include "ui/aboutwidgets.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSet>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>

namespace {

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int count = 0;

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    count += event->type() == QEvent::Paint ? 1 : 0;
    return false;
  }
};

// The pixels of `area` of the window as the X server holds them.
QImage onScreen(const QWidget& window, const QRect& area) {
  return window.screen()
      ->grabWindow(window.winId(), area.x(), area.y(), area.width(), area.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// Whether every pixel of `image` is one of the ramp's colours.
bool onlyRampColours(const QImage& image, int channel) {
  const auto ramp = rotozoom::colourRamp(channel);
  const QSet<QRgb> colours(ramp.begin(), ramp.end());
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (!colours.contains(row[x] | 0xff000000u))
        return false;
    }
  }
  return true;
}

// The share of pure white pixels: none in the ramp.
double whiteShare(const QImage& image) {
  qsizetype white = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    white += std::count(row, row + image.width(), qRgb(255, 255, 255));
  }
  return image.isNull() ? 0.0 : double(white) / (double(image.width()) * image.height());
}

// Waits for the effect's next frame and reads the panel's place from the
// server once it is there.
QImage nextFrameOnScreen(const TInformacjeForma& forma, RotoZoomer& effect, const QRect& panel) {
  const std::int64_t after = effect.frameNumber();
  if (!QTest::qWaitFor([&] { return effect.frameNumber() > after + 1; }))
    return {};
  return onScreen(forma, panel);
}

}  // namespace

class AboutDesktopTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() {
    decodeConstantTexts();
    QVERIFY(m_dir.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
  }
  void framesGoStraightToTheWindow();
  void widgetOverThePanelKeepsItsPixels();

private:
  QString program() const { return m_dir.filePath(QStringLiteral("eterofon")); }

  QTemporaryDir m_dir;
};

// While the title runs the server's pixels of the panel change from frame
// to frame, all in the ramp's colours, and the panel is never painted; on
// the history page they are the page's, and no late frame lands on them.
void AboutDesktopTest::framesGoStraightToTheWindow() {
  TInformacjeForma forma(program(), constants().KluczUstawien);
  forma.show();
  QVERIFY(QTest::qWaitForWindowActive(&forma));
  RotoZoomer& effect = forma.effect();
  QVERIFY(effect.running());
  QTRY_VERIFY(forma.FxPanel->area().isOnThread());
  const QRect panel(forma.FxPanel->mapTo(&forma, QPoint(0, 0)), forma.FxPanel->size());

  // Let the toolkit's first paints settle, then count from a frame on.
  QVERIFY(!nextFrameOnScreen(forma, effect, panel).isNull());
  const PaintCounter paints(forma.FxPanel);
  QSet<size_t> distinct;
  for (int frame = 0; frame < 4; ++frame) {
    const QImage shown = nextFrameOnScreen(forma, effect, panel);
    QVERIFY(!shown.isNull());
    QVERIFY(onlyRampColours(shown, effect.colourChannel()));
    distinct.insert(qHashBits(shown.constBits(), static_cast<size_t>(shown.sizeInBytes())));
  }
  QVERIFY(distinct.size() >= 3);
  QCOMPARE(paints.count, 0);

  // The page is hidden once the last frame is on the server: what the
  // toolkit paints there next stays.
  forma.HistoriaButton->click();
  const std::int64_t frozen = effect.frameNumber();
  QTRY_VERIFY(whiteShare(onScreen(forma, panel)) > 0.5);  // the page's text field
  const QImage history = onScreen(forma, panel);
  QTest::qWait(300);  // several frame periods: nothing should arrive
  QCOMPARE(effect.frameNumber(), frozen);
  QCOMPARE(onScreen(forma, panel), history);

  // Back on the about page the frames go straight to the window again.
  forma.ProgramButton->click();
  QTRY_VERIFY(forma.FxPanel->area().isOnThread());
  QTRY_VERIFY(onlyRampColours(onScreen(forma, panel), effect.colourChannel()));
  forma.accept();
  QVERIFY(!effect.running());
}

// A widget laid over part of the panel stays on the server while the title
// runs beside it, painted by the toolkit with each frame; taken away, the
// frames go straight to the window again.
void AboutDesktopTest::widgetOverThePanelKeepsItsPixels() {
  TInformacjeForma forma(program(), constants().KluczUstawien);
  forma.show();
  QVERIFY(QTest::qWaitForWindowActive(&forma));
  RotoZoomer& effect = forma.effect();
  QTRY_VERIFY(forma.FxPanel->area().isOnThread());

  QWidget cover(forma.InformacjeTabSheet);
  cover.setAutoFillBackground(true);
  QPalette magenta = cover.palette();
  magenta.setColor(QPalette::Window, QColor(255, 0, 255));
  cover.setPalette(magenta);
  const QRect over(forma.FxPanel->geometry().topLeft() + QPoint(20, 20), QSize(40, 30));
  cover.setGeometry(over);
  cover.show();
  QTRY_VERIFY(!forma.FxPanel->area().isOnThread());

  const QRect panel(forma.FxPanel->mapTo(&forma, QPoint(0, 0)), forma.FxPanel->size());
  const QRect coverOnWindow(cover.mapTo(&forma, QPoint(0, 0)), cover.size());
  const PaintCounter paints(forma.FxPanel);
  const QImage magentaBlock = [&] {
    QImage block(cover.size(), QImage::Format_RGB32);
    block.fill(QColor(255, 0, 255));
    return block;
  }();
  QTRY_COMPARE(onScreen(forma, coverOnWindow), magentaBlock);
  for (int frame = 0; frame < 3; ++frame) {
    const QImage shown = nextFrameOnScreen(forma, effect, panel);
    QVERIFY(!shown.isNull());
    QCOMPARE(shown.copy(coverOnWindow.translated(-panel.topLeft())), magentaBlock);
  }
  QVERIFY(paints.count >= 2);

  cover.hide();
  QTRY_VERIFY(forma.FxPanel->area().isOnThread());
  QTRY_VERIFY(onlyRampColours(onScreen(forma, panel), effect.colourChannel()));
  forma.accept();
}

QTEST_MAIN(AboutDesktopTest)
#include "tst_about_desktop.moc"
