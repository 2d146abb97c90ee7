// The main window's own widgets and the skin layer, offscreen.
#include "platform/skory/skinlibrary.h"
#include "platform/system/links.h"
#include "ui/offthread/frametick.h"
#include "ui/widgets/bitmapbutton.h"
#include "ui/widgets/escapehook.h"
#include "ui/widgets/imagebox.h"
#include "ui/widgets/mainview.h"
#include "ui/widgets/marquee.h"
#include "ui/widgets/pictures.h"
#include "ui/widgets/titlebar.h"
#include "ui/widgets/titlebutton.h"
#include "ui/widgets/traymenu.h"
#include "ui/widgets/volumeslider.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <chrono>

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills the
// table for the slot of the same base name, which then runs once per row. Widgets are built inside
// the tests that use them, so no widget state passes from one test to the next.
class WidgetsTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void marqueeScrollsOnlyWhileActiveAndShown();
  void marqueeNewTextStartsAtTheLeft();
  void marqueeOnASharedTickStepsWithItsClock();
  void spectrumFramesRideThreeTicksInFour();
  void tickPaintsAsARepaintWould();
  void sliderWheel_data();
  void sliderWheel();
  void sliderReportsEveryPositionOnce();
  void buttonShowsItsPictureAndTakesNoFocus();
  void titleBarButtons();
  void skins_data();
  void skins();
  void skinShiftTurnsEveryColour();
  void mainViewPlaces_data();
  void mainViewPlaces();
  void mainViewTextsAndColours();
  void mainViewShowsThePlaybackState();
  void trayMenuItems();
  void linksOnlyOfExpectedKinds_data();
  void linksOnlyOfExpectedKinds();
  void escapeIsSeenAndStillDelivered();
};

void WidgetsTest::marqueeScrollsOnlyWhileActiveAndShown() {
  QWidget parent;
  parent.resize(300, 40);
  Marquee marquee(&parent);
  marquee.setGeometry(0, 0, 262, 15);
  marquee.setText(QStringLiteral(":: Artysta - Tytuł ::"));
  // One pixel per 25 ms step gives the 40 pixels a second that the wait below counts on.
  QCOMPARE(marquee.stepInterval(), 25);
  // Text and size alone start nothing: the parent is not shown yet, so the marquee is not visible.
  QVERIFY(!marquee.isScrolling());
  parent.show();
  QVERIFY(QTest::qWaitForWindowExposed(&parent));
  QVERIFY(marquee.isScrolling());
  // Eight pixels take about 200 ms, well inside the five seconds that QTRY_VERIFY waits by
  // default.
  QTRY_VERIFY(marquee.offset() >= 8);  // about 40 pixels a second

  marquee.setActive(false);
  QVERIFY(!marquee.isScrolling());
  const int still = marquee.offset();
  // A marquee that still ran would make about six steps of 25 ms in this time, so an unchanged
  // offset proves that it stopped.
  QTest::qWait(150);
  QCOMPARE(marquee.offset(), still);
  QCOMPARE(marquee.text(), QStringLiteral(":: Artysta - Tytuł ::"));

  marquee.setActive(true);
  QVERIFY(marquee.isScrolling());
  // Only the parent is hidden and shown from here on. The marquee has to follow its real
  // visibility, without a call to setActive().
  parent.hide();
  QVERIFY(!marquee.isScrolling());
  parent.show();
  QVERIFY(marquee.isScrolling());
  QTRY_VERIFY(marquee.offset() > still);
}

void WidgetsTest::marqueeNewTextStartsAtTheLeft() {
  Marquee marquee;
  marquee.resize(262, 15);
  marquee.setText(QStringLiteral("[buforowanie: 42%]"));
  marquee.show();
  QTRY_VERIFY(marquee.offset() > 0);
  // No events are handled between this call and the comparison, so the offset must be put back by
  // setText() itself and not by a later step.
  marquee.setText(QStringLiteral("[buforowanie: 80%]"));
  QCOMPARE(marquee.offset(), 0);
  // Setting the text it already has must not bring the scrolling to a halt. The check holds
  // whether or not that call moves the offset back.
  marquee.setText(QStringLiteral("[buforowanie: 80%]"));
  QTRY_VERIFY(marquee.offset() > 0);
}

// Ticks are given by hand here: one pixel per 25 ms step, a late tick makes
// up the steps it missed, and a tick that comes while the text is inactive
// moves nothing.
void WidgetsTest::marqueeOnASharedTickStepsWithItsClock() {
  QWidget parent;
  parent.resize(300, 40);
  FrameTick tick;
  Marquee marquee(&parent);
  marquee.setGeometry(0, 0, 262, 15);
  marquee.setText(QStringLiteral(":: Artysta - Tytuł ::"));
  marquee.setTick(&tick);
  parent.show();
  QVERIFY(QTest::qWaitForWindowExposed(&parent));
  // Showing the marquee is what sets the shared tick going; the test never starts it by hand.
  QVERIFY(tick.isRunning());
  // The tick's own timer may have ticked while the window was mapped; the
  // hand-made ticks start ahead of the clock it ran on.
  const qint64 base = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count() +
                      60000;
  // This tick gives the marquee its time reference. It may also move the text, since it jumps
  // about a minute ahead, so the new text set next brings the offset back to 0 while the reference
  // stays at base.
  Q_EMIT tick.ticked(base);
  marquee.setText(QStringLiteral(":: Inny - Tytuł ::"));
  QCOMPARE(marquee.offset(), 0);
  // Pairs of milliseconds after base and the offset expected then, which is the time divided by
  // 25. From 50 to 150 no tick arrives, so the one at 150 has to make four steps at once, from 2
  // to 6.
  const std::pair<qint64, int> steps[] = {{25, 1}, {50, 2}, {150, 6}, {175, 7}};
  for (auto [ms, moved] : steps) {
    Q_EMIT tick.ticked(base + ms);
    QCOMPARE(marquee.offset(), moved);
  }
  marquee.setActive(false);
  // The marquee was the tick's only user, so the tick stops with it.
  QVERIFY(!tick.isRunning());
  // Emitting the signal by hand reaches the marquee although the tick is stopped. Counting this
  // step would give 8.
  Q_EMIT tick.ticked(base + 200);
  QCOMPARE(marquee.offset(), 7);
}

// The window's tick runs at 40 a second; the spectrum takes three of every
// four ticks, 30 frames a second, never two ticks in a row without a frame.
void WidgetsTest::spectrumFramesRideThreeTicksInFour() {
  MainView view(nullptr);
  QSignalSpy frames(&view, &MainView::spectrumFrameDue);
  Q_EMIT view.frameTick->ticked(500000);
  QCOMPARE(frames.count(), 0);  // not running

  view.setSpectrumRunning(true);
  // The view is never shown here, so the spectrum alone has to start the tick.
  QVERIFY(view.frameTick->isRunning());
  int longestGap = 0;
  int gap = 0;
  // The times cover one second, end excluded: at 25 ms a step that is 40 ticks, of which 30 must
  // bring a frame.
  for (qint64 ms = 1000000; ms < 1000000 + 1000; ms += FrameTick::StepMs) {
    const int before = int(frames.count());
    Q_EMIT view.frameTick->ticked(ms);
    // A tick with a frame sets the gap back to 0 and one without adds 1, so longestGap ends as the
    // longest run of ticks without a frame.
    gap = frames.count() > before ? 0 : gap + 1;
    longestGap = qMax(longestGap, gap);
  }
  QCOMPARE(frames.count(), MainView::SpectrumFramesPerSecond);
  // The total alone would also fit 30 frames followed by 10 empty ticks; this asks for them to be
  // spread out.
  QCOMPARE(longestGap, 1);

  view.setSpectrumRunning(false);
  QVERIFY(!view.frameTick->isRunning());
}

// What the tick repaints of the text and the picture, a few pixels at a
// time and through their panel, leaves on screen exactly what a full
// repaint of each draws; a label over the text keeps its place.
void WidgetsTest::tickPaintsAsARepaintWould() {
  QWidget window;
  window.resize(300, 60);
  QWidget panel(&window);
  panel.setGeometry(5, 5, 290, 50);
  panel.setAutoFillBackground(true);
  QPalette black = panel.palette();
  black.setColor(QPalette::Window, Qt::black);
  black.setColor(QPalette::WindowText, QColor(192, 192, 192));
  panel.setPalette(black);
  FrameTick tick;
  ImageBox bars(&panel);
  bars.setGeometry(10, 4, 120, 20);
  QImage picture(120, 20, QImage::Format_RGB32);
  picture.fill(Qt::black);
  bars.setPicture(picture);
  bars.setTick(&tick);
  Marquee marquee(&panel);
  marquee.setGeometry(10, 30, 200, 15);
  marquee.setText(QStringLiteral(":: Artysta z bardzo długim nazwiskiem - Tytuł utworu ::"));
  marquee.setTick(&tick);
  // Created after the marquee under the same parent, so it is stacked above it and covers part of
  // the text. Painting the text on a tick must not draw over it.
  QLabel cover(QStringLiteral("x"), &panel);
  cover.setGeometry(100, 28, 20, 20);
  int frame = 0;
  // Passing bars as the context object ends the connection when bars is destroyed, so the lambda
  // cannot run with a dangling reference to it.
  connect(&tick, &FrameTick::ticked, &bars, [&] {
    // A bar that walks to the right, one column a tick: two columns change.
    if (frame == 30) {
      // A new title during a tick: the new line starts at its left edge.
      marquee.setText(QStringLiteral(":: Inny wykonawca - Inny, też długi tytuł ::"));
    }
    // The column runs from 0 to 119 and starts again. Adding 119 before the modulo gives the
    // column before it without going negative: 5 gives 4, and 0 gives 119.
    const int x = frame++ % 120;
    const int before = (x + 119) % 120;
    bars.picture().setPixelColor(x, 10, Qt::yellow);
    bars.picture().setPixelColor(before, 10, Qt::black);
    // Only the two changed pixels are announced. If either were left out, the screen would keep a
    // stale pixel and the comparison with a full repaint would fail.
    bars.refresh(QRect(x, 10, 1, 1));
    bars.refresh(QRect(before, 10, 1, 1));
  });
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  // The title changes at frame 30 and the offset starts again from 0, so at one pixel a step both
  // conditions are met about 20 frames later. The new title has then moved far enough to leave
  // traces if the painting were wrong.
  QTRY_VERIFY(marquee.offset() > 20 && frame > 40);
  // The picture's box keeps its tick but does not hold it running, so this stops both the text and
  // the bar. Nothing may move between the screen grab and the repaints it is compared with.
  marquee.setActive(false);
  QVERIFY(!tick.isRunning());
  // Shows that the tick did paint by itself. Without this the test could pass by comparing
  // ordinary repaints with each other.
  QVERIFY(tick.paints() > 0);

  // This reads the pixels already on the screen, while QWidget::grab() below draws the widget
  // afresh. Both are converted to RGB32 so that a difference in image format cannot fail the
  // comparison.
  const QImage screen =
      window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  const auto onScreen = [&](const QWidget& widget) {
    // mapTo() adds up the offsets of the parents: the text at (10, 30) in a panel at (5, 5) is cut
    // out at (15, 35).
    return screen.copy(QRect(widget.mapTo(&window, QPoint()), widget.size()));
  };
  const auto repainted = [](QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
  };
  QCOMPARE(onScreen(bars), repainted(bars));
  const QImage text = onScreen(marquee);
  const QImage expected = repainted(marquee);
  // The label starts at x 100 in the panel and the text at x 10, so the label covers the text from
  // column 90 on. A grab of the marquee does not include its sibling, so only columns 0 to 89 can
  // match.
  const int columns = 90;  // left of the label
  QCOMPARE(text.copy(0, 0, columns, 15), expected.copy(0, 0, columns, 15));
}

// Only the direction of the turn counts. The position moves by 5 and is then held within 0 to 100:
// 98 + 5 = 103 becomes 100, and 3 - 5 = -2 becomes 0.
void WidgetsTest::sliderWheel_data() {
  QTest::addColumn<int>("start");
  QTest::addColumn<int>("delta");
  QTest::addColumn<int>("expected");
  QTest::newRow("up") << 50 << 120 << 55;
  QTest::newRow("down") << 50 << -120 << 45;
  // A wheel notch is 120 units, so 8 is a small part of one and the -960 in the next row is eight
  // of them. Both still move by 5.
  QTest::newRow("a small turn is a whole step") << 50 << 8 << 55;
  QTest::newRow("a big turn is one step") << 50 << -960 << 45;
  QTest::newRow("clamped at 100") << 98 << 120 << 100;
  QTest::newRow("stays at 100") << 100 << 120 << 100;
  QTest::newRow("clamped at 0") << 3 << -120 << 0;
}

void WidgetsTest::sliderWheel() {
  QFETCH(int, start);
  QFETCH(int, delta);
  VolumeSlider slider;
  slider.resize(275, 28);
  slider.setPosition(start);
  // Attached after the start position is set, so that only the wheel's own report is counted.
  QSignalSpy changed(&slider, &VolumeSlider::positionChanged);
  QWheelEvent wheel(QPointF(100, 14), QPointF(100, 14), QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&slider, &wheel);
  QTEST(slider.value(), "expected");
  // One report is due even in the row that stays at 100, where the value does not change.
  QCOMPARE(changed.size(), 1);
  QTEST(changed.first().first().toInt(), "expected");
}

void WidgetsTest::sliderReportsEveryPositionOnce() {
  VolumeSlider slider;
  QCOMPARE(slider.minimum(), 0);
  QCOMPARE(slider.maximum(), 100);
  QCOMPARE(slider.singleStep(), 1);
  QCOMPARE(slider.value(), 10);
  QCOMPARE(slider.cursor().shape(), Qt::PointingHandCursor);
  QSignalSpy changed(&slider, &VolumeSlider::positionChanged);
  slider.setPosition(37);
  // The same position again is reported again, so a listener must not take the signal as proof of
  // a change.
  slider.setPosition(37);
  // The value is brought into range before it is reported: listeners get 100, never 140.
  slider.setPosition(140);
  slider.setValue(20);
  QCOMPARE(changed.size(), 4);
  QCOMPARE(changed.at(0).first().toInt(), 37);
  QCOMPARE(changed.at(1).first().toInt(), 37);
  QCOMPARE(changed.at(2).first().toInt(), 100);
  QCOMPARE(changed.at(3).first().toInt(), 20);
  slider.resize(275, 28);
  // Arrow keys use the single step of 1, so 20 becomes 19, where a wheel turn would move by 5.
  QTest::keyClick(&slider, Qt::Key_Left);
  QCOMPARE(changed.last().first().toInt(), 19);
}

void WidgetsTest::buttonShowsItsPictureAndTakesNoFocus() {
  BitmapButton button;
  button.setImages({pictures::startStop(0), pictures::startStop(1)});
  button.setImageIndex(1);
  button.resize(40, 40);
  QCOMPARE(button.focusPolicy(), Qt::NoFocus);
  QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
  const QImage start = button.grab().toImage();
  button.setImageIndex(0);
  // Changing the index has to change what is drawn, not just the number that is stored.
  QVERIFY(button.grab().toImage() != start);

  QSignalSpy clicked(&button, &QAbstractButton::clicked);
  QSignalSpy released(&button, &BitmapButton::mouseReleased);
  QTest::mouseClick(&button, Qt::LeftButton);
  QTest::mouseClick(&button, Qt::RightButton);
  QCOMPARE(clicked.size(), 1);
  // A right click counts as a release but not as a click, so code that listens to mouseReleased
  // hears buttons that clicked leaves out.
  QCOMPARE(released.size(), 2);
}

void WidgetsTest::titleBarButtons() {
  TitleBar bar;
  bar.resize(341, skory::Skin::TitleHeight);
  bar.setCaption(QStringLiteral("Eterofon"));
  bar.show();
  QSignalSpy closed(&bar, &TitleBar::closeClicked);
  QSignalSpy onTop(&bar, &TitleBar::onTopReleased);
  QTest::mouseClick(bar.onTopButton(), Qt::LeftButton);
  QCOMPARE(onTop.size(), 1);
  QCOMPARE(closed.size(), 0);
  QTest::mouseClick(bar.closeButton(), Qt::LeftButton);
  QCOMPARE(closed.size(), 1);
  QVERIFY(bar.onTopButton()->x() < bar.closeButton()->x());
  // QRect::right() is x + width - 1, so with a bar 341 wide the close button ends at 340, flush
  // with the edge.
  QCOMPARE(bar.closeButton()->geometry().right(), bar.width() - 1);
}

void WidgetsTest::skins_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("expectedName");
  QTest::addColumn<QColor>("window");
  // True where the style sheet must come from the folder, false where the built-in one must be
  // used.
  QTest::addColumn<bool>("ownSheet");
  const QString builtIn = skory::SkinLibrary::builtInName();
  QTest::newRow("built-in by name") << builtIn << builtIn << QColor(36, 36, 36) << false;
  QTest::newRow("no name") << QString() << builtIn << QColor(36, 36, 36) << false;
  QTest::newRow("a skin of the folder") << "Niebieska"
                                        << "Niebieska" << QColor(10, 20, 60) << true;
  // This file exists but has no header with colours, so its sheet is used while the window colour
  // stays the built-in one.
  QTest::newRow("missing keys keep the built-in colours") << "Pusta"
                                                          << "Pusta" << QColor(36, 36, 36) << true;
  QTest::newRow("the listed file name") << "Niebieska.qss"
                                        << "Niebieska" << QColor(10, 20, 60) << true;
  QTest::newRow("the settings window's default row")
      << "(domyślna)" << builtIn << QColor(36, 36, 36) << false;
  QTest::newRow("unknown name") << "Brak" << builtIn << QColor(36, 36, 36) << false;
  QTest::newRow("no paths out of the folder") << "../Niebieska" << builtIn << QColor(36, 36, 36) << false;
}

void WidgetsTest::skins() {
  QFETCH(QString, name);
  QTemporaryDir folder;
  QFile blue(folder.filePath(QStringLiteral("Niebieska.qss")));
  QVERIFY(blue.open(QIODevice::WriteOnly));
  // The colours are read from the leading comment of the sheet. There #0a143c is (10, 20, 60), the
  // window colour that the rows for this skin expect.
  blue.write("/* eterofon-skin\n   window: #0a143c; titleBar: #000010;\n*/\nQWidget { color: #ffffff; }\n");
  // Closing writes out the buffered text; the library opens the file by its path and would
  // otherwise find it empty.
  blue.close();
  QFile empty(folder.filePath(QStringLiteral("Pusta.qss")));
  QVERIFY(empty.open(QIODevice::WriteOnly));
  empty.write("QWidget { color: #ffffff; }\n");
  empty.close();

  // The built-in skin comes first, then the files of the folder by name without their .qss ending.
  QCOMPARE(
      skory::SkinLibrary::available(folder.path()),
      (QStringList{skory::SkinLibrary::builtInName(), QStringLiteral("Niebieska"), QStringLiteral("Pusta")}));
  const skory::Skin skin = skory::SkinLibrary::load(folder.path(), name, 0, 0);
  QTEST(skin.name, "expectedName");
  QTEST(skin.window, "window");
  QFETCH(bool, ownSheet);
  // White is written in both test files, so finding it tells a sheet of the folder from the
  // built-in one.
  QCOMPARE(skin.styleSheet.contains(QStringLiteral("#ffffff")), ownSheet);
}

void WidgetsTest::skinShiftTurnsEveryColour() {
  skory::Skin skin =
      skory::SkinLibrary::fromStyleSheet(QStringLiteral("x"), QStringLiteral("QWidget { color: #ff0000; }"));
  skin.accent = QColor(255, 0, 0);
  // Turning the hue by 120 degrees takes pure red to pure green, in the colour fields and in the
  // colours written inside the style sheet alike.
  const skory::Skin turned = skin.shifted(120, 0);
  QCOMPARE(turned.accent, QColor(0, 255, 0));
  QCOMPARE(turned.styleSheet, QStringLiteral("QWidget { color: #00ff00; }"));
  QCOMPARE(turned.window, QColor(36, 36, 36));  // grey has no hue
  const skory::Skin grey = skin.shifted(0, -100);
  // Red without saturation turns white and not mid-grey, because the brightness, or HSV value,
  // stays at its full 255.
  QCOMPARE(grey.accent, QColor(255, 255, 255));
  QCOMPARE(skin.shifted(0, 0).styleSheet, skin.styleSheet);
}

// Each rectangle is relative to the control's own parent widget, as QWidget::geometry() gives it,
// so moving a control to another parent changes the numbers even if it looks the same on screen.
void WidgetsTest::mainViewPlaces_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("place");
  QTest::newRow("StartStopSpeedButton") << "StartStopSpeedButton" << QRect(294, 110, 40, 40);
  QTest::newRow("TloPanel") << "TloPanel" << QRect(5, 5, 329, 100);
  QTest::newRow("VisImage") << "VisImage" << QRect(10, 10, 308, 26);
  QTest::newRow("StatusLabel") << "StatusLabel" << QRect(52, 41, 50, 11);
  QTest::newRow("HotKeyLabel") << "HotKeyLabel" << QRect(190, 41, 126, 11);
  QTest::newRow("OrzelekImage") << "OrzelekImage" << QRect(14, 38, 28, 28);
  QTest::newRow("TerazLabel") << "TerazLabel" << QRect(55, 72, 112, 11);
  QTest::newRow("NastepnaLabel") << "NastepnaLabel" << QRect(208, 72, 113, 11);
  QTest::newRow("TerazOpisLabel") << "TerazOpisLabel" << QRect(15, 72, 36, 11);
  QTest::newRow("NastepnaOpisLabel") << "NastepnaOpisLabel" << QRect(175, 72, 29, 11);
  QTest::newRow("ScrollingText") << "ScrollingText" << QRect(52, 53, 262, 15);
  QTest::newRow("RegulatorTrackBar") << "RegulatorTrackBar" << QRect(10, 118, 275, 28);
}

void WidgetsTest::mainViewPlaces() {
  QFETCH(QString, name);
  QWidget window;
  MainView view(&window);
  // Every name in the data table needs an entry here. A missing one makes value() return a null
  // pointer, and the test crashes instead of failing.
  const QMap<QString, QWidget*> controls{{QStringLiteral("StartStopSpeedButton"), view.StartStopSpeedButton},
                                         {QStringLiteral("TloPanel"), view.TloPanel},
                                         {QStringLiteral("VisImage"), view.VisImage},
                                         {QStringLiteral("StatusLabel"), view.StatusLabel},
                                         {QStringLiteral("HotKeyLabel"), view.HotKeyLabel},
                                         {QStringLiteral("OrzelekImage"), view.OrzelekImage},
                                         {QStringLiteral("TerazLabel"), view.TerazLabel},
                                         {QStringLiteral("NastepnaLabel"), view.NastepnaLabel},
                                         {QStringLiteral("TerazOpisLabel"), view.TerazOpisLabel},
                                         {QStringLiteral("NastepnaOpisLabel"), view.NastepnaOpisLabel},
                                         {QStringLiteral("ScrollingText"), view.ScrollingText},
                                         {QStringLiteral("RegulatorTrackBar"), view.RegulatorTrackBar}};
  QTEST(controls.value(name)->geometry(), "place");
  QCOMPARE(view.client->size(), QSize(339, 156));
  // The client area has to fit inside the view, which is taller because it also holds the title
  // bar.
  QVERIFY(view.client->geometry().bottom() < view.height());
}

void WidgetsTest::mainViewTextsAndColours() {
  QWidget window;
  MainView view(&window);
  QCOMPARE(view.client->palette().color(QPalette::Window), QColor(36, 36, 36));
  QCOMPARE(view.TloPanel->palette().color(QPalette::Window), QColor(Qt::black));
  QCOMPARE(view.titleBar->caption(), QStringLiteral("Eterofon"));
  QCOMPARE(view.StatusLabel->text(), QStringLiteral("Zatrzymany"));
  QCOMPARE(view.HotKeyLabel->text(), QStringLiteral("Gorący klawisz: Ctrl+Alt+F12"));
  QCOMPARE(view.TerazOpisLabel->text(), QStringLiteral(" TERAZ "));
  QCOMPARE(view.NastepnaOpisLabel->text(), QStringLiteral(" 00:00 "));
  // The window is never shown in this test, so isVisible() would be false for every control.
  // isHidden() tells those that were hidden themselves.
  QVERIFY(view.TerazOpisLabel->isHidden());
  QVERIFY(view.NastepnaOpisLabel->isHidden());
  QCOMPARE(view.TerazOpisLabel->palette().color(QPalette::Window), QColor(0, 128, 0));
  QCOMPARE(view.StartStopSpeedButton->toolTip(), QStringLiteral("Włącz/wyłącz radio"));
  // Index 1 is the picture for the stopped state and 0 the one for playing, as showPlaying() sets
  // them.
  QCOMPARE(view.StartStopSpeedButton->imageIndex(), 1);
  QCOMPARE(view.TerazLabel->cursor().shape(), Qt::WhatsThisCursor);
  for (QLabel* label : {view.StatusLabel, view.HotKeyLabel, view.TerazLabel, view.NastepnaLabel}) {
    QCOMPARE(label->font().pixelSize(), 9);
  }
  QCOMPARE(view.HotKeyLabel->palette().color(QPalette::WindowText), QColor(192, 192, 192));
  QVERIFY(view.ScrollingText->font().bold());
  QCOMPARE(view.ScrollingText->font().pixelSize(), 9);
  QCOMPARE(view.RegulatorTrackBar->backgroundColour(), QColor(36, 36, 36));
  QCOMPARE(view.titleBar->onTopButton()->toolTip(), QStringLiteral("Zawsze na wierzchu (wyłączony)"));
  view.showOnTop(true);
  QCOMPARE(view.titleBar->onTopButton()->toolTip(), QStringLiteral("Zawsze na wierzchu (włączony)"));
  // Switching back is checked too, since the tool tip is the text that tells the user which state
  // is on.
  view.showOnTop(false);
  QCOMPARE(view.titleBar->onTopButton()->toolTip(), QStringLiteral("Zawsze na wierzchu (wyłączony)"));
}

void WidgetsTest::mainViewShowsThePlaybackState() {
  QWidget window;
  MainView view(&window);
  // isVisible() is true only when all ancestors are shown as well, so the checks on VisImage need
  // a shown window.
  window.show();
  view.showPlaying(true);
  QCOMPARE(view.StatusLabel->text(), QStringLiteral("Odtwarzanie"));
  QCOMPARE(view.StatusLabel->palette().color(QPalette::WindowText), QColor(0, 128, 0));
  QCOMPARE(view.StartStopSpeedButton->imageIndex(), 0);
  QVERIFY(view.VisImage->isVisible());
  view.showPlaying(false);
  QCOMPARE(view.StatusLabel->text(), QStringLiteral("Zatrzymany"));
  QCOMPARE(view.StatusLabel->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  QCOMPARE(view.StartStopSpeedButton->imageIndex(), 1);
  QVERIFY(!view.VisImage->isVisible());
}

void WidgetsTest::trayMenuItems() {
  TrayMenu menu;
  QStringList captions;
  for (QAction* action : menu.actions()) {
    // Separators become "-" so that one comparison covers the order, the captions with their
    // mnemonics and the grouping.
    captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QVERIFY(action->isSeparator() || !action->icon().isNull());
  }
  QCOMPARE(captions,
           (QStringList{"&Rozpocznij odtwarzanie", "P&okaż/schowaj okno główne", "-", "Funkcje &dodatkowe",
                        "-", "Zadzwoń za pomocą &Skype...", "-", "&Kopiuj status do schowka", "-",
                        "&Ustawienia...", "I&nformacje o programie", "-", "&Chat", "-", "&Zakończ"}));
  QCOMPARE(menu.defaultAction(), menu.StatusMenuItem);
  QCOMPARE(menu.DodatkiMenu->actions(), QList<QAction*>{menu.RamowkaMenuItem});
  QCOMPARE(menu.RamowkaMenuItem->text(), QStringLiteral("&Ramówka"));
  // Both this item and the copy item start out disabled. Of the two, the test sees only the copy
  // item enabled, and only while playing.
  QVERIFY(!menu.RamowkaMenuItem->isEnabled());
  QVERIFY(!menu.KopiujMenuItem->isEnabled());
  menu.showPlaying(true);
  // The mnemonic stays on the letter R in both captions, so the same key starts and stops the
  // playback.
  QCOMPARE(menu.StatusMenuItem->text(), QStringLiteral("Zat&rzymaj odtwarzanie"));
  QVERIFY(menu.KopiujMenuItem->isEnabled());
  menu.showPlaying(false);
  QCOMPARE(menu.StatusMenuItem->text(), QStringLiteral("&Rozpocznij odtwarzanie"));
  QVERIFY(!menu.KopiujMenuItem->isEnabled());
}

// Only the refusals are checked here; opening is the desktop's business.
void WidgetsTest::linksOnlyOfExpectedKinds_data() {
  QTest::addColumn<QString>("address");
  // Chooses the list of schemes: true stands for CallSchemes and false for WebSchemes.
  QTest::addColumn<bool>("call");
  QTest::newRow("file") << "file:///etc/passwd" << false;
  QTest::newRow("program") << "/usr/bin/xterm" << false;
  QTest::newRow("javascript") << "javascript:alert(1)" << false;
  // A call address is refused here because the web list is in use; the two lists are not
  // interchangeable.
  QTest::newRow("skype on the chat item") << "skype:zefirada?call" << false;
  QTest::newRow("file on the call item") << "file:///tmp/x.desktop" << true;
  QTest::newRow("empty") << "" << true;
}

void WidgetsTest::linksOnlyOfExpectedKinds() {
  QFETCH(QString, address);
  QFETCH(bool, call);
  // False means that the address was refused. Rows belong in this table only if they are refused,
  // as an accepted address would really be opened during the test.
  QVERIFY(!links::open(address, call ? links::CallSchemes : links::WebSchemes));
}

namespace {
// Keeps the keys in the order they arrive. The base handler is not called, so the event stays
// accepted and goes no further.
class KeyRecorder : public QWidget {
public:
  QList<int> keys;

protected:
  void keyPressEvent(QKeyEvent* event) override { keys << event->key(); }
};
}  // namespace

// The watcher sees Escape, also when a window binds it to a shortcut, and
// the focused window still gets it; the key that closes a pop-up menu is
// not seen.
void WidgetsTest::escapeIsSeenAndStillDelivered() {
  EscapeHook hook;
  // A filter on the application object sees events for every widget before the widget does, so the
  // hook needs no link to any window.
  qApp->installEventFilter(&hook);
  QSignalSpy seen(&hook, &EscapeHook::escapePressed);
  KeyRecorder focused;
  focused.show();
  QTest::keyClick(&focused, Qt::Key_A);
  QCOMPARE(seen.size(), 0);
  QTest::keyClick(&focused, Qt::Key_Escape);
  // At least one, not exactly one: Qt may pass a single key press through the application filter
  // several times, for example as ShortcutOverride and then KeyPress.
  QVERIFY(seen.size() >= 1);
  QCOMPARE(focused.keys, (QList<int>{Qt::Key_A, Qt::Key_Escape}));

  // A window that binds Escape to a shortcut gets it as the shortcut.
  seen.clear();
  QWidget dialog;
  QShortcut closing(QKeySequence(Qt::Key_Escape), &dialog);
  QSignalSpy activated(&closing, &QShortcut::activated);
  dialog.show();
  // A shortcut with the default context fires only in the active window, so being exposed would
  // not be enough.
  QVERIFY(QTest::qWaitForWindowActive(&dialog));
  QTest::keyClick(&dialog, Qt::Key_Escape);
  QCOMPARE(activated.size(), 1);
  QVERIFY(seen.size() >= 1);
  // Hidden so that this window and its shortcut take no part in the Escape presses that follow.
  dialog.hide();

  // Escape that closes an open pop-up menu belongs to the menu alone.
  seen.clear();
  QMenu menu;
  menu.addAction(QStringLiteral("&Zakończ"));
  menu.popup(QPoint(10, 10));
  QVERIFY(QTest::qWaitForWindowExposed(&menu));
  QTest::keyClick(&menu, Qt::Key_Escape);
  QTRY_VERIFY(!menu.isVisible());
  QCOMPARE(seen.size(), 0);
  // With the menu gone Escape is reported again, so keeping silent for a pop-up must not outlast
  // it.
  QTest::keyClick(&focused, Qt::Key_Escape);
  QVERIFY(seen.size() >= 1);
  qApp->removeEventFilter(&hook);
}

// QTEST_MAIN supplies a main() that creates the QApplication these widgets need. The .moc file is
// included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(WidgetsTest)
#include "tst_widgets.moc"
