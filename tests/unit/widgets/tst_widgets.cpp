// The main window's own widgets and the skin layer, offscreen.
#include "platform/skory/skinlibrary.h"
#include "ui/widgets/bitmapbutton.h"
#include "ui/widgets/marquee.h"
#include "ui/widgets/pictures.h"
#include "ui/widgets/titlebar.h"
#include "ui/widgets/titlebutton.h"
#include "ui/widgets/volumeslider.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

class WidgetsTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void marqueeScrollsOnlyWhileActiveAndShown();
  void marqueeNewTextStartsAtTheLeft();
  void sliderWheel_data();
  void sliderWheel();
  void sliderReportsEveryPositionOnce();
  void buttonShowsItsPictureAndTakesNoFocus();
  void titleBarButtons();
  void skins_data();
  void skins();
  void skinShiftTurnsEveryColour();
};

void WidgetsTest::marqueeScrollsOnlyWhileActiveAndShown() {
  QWidget parent;
  parent.resize(300, 40);
  Marquee marquee(&parent);
  marquee.setGeometry(0, 0, 262, 15);
  marquee.setText(QStringLiteral(":: Artysta - Tytuł ::"));
  QCOMPARE(marquee.stepInterval(), 25);
  QVERIFY(!marquee.isScrolling());
  parent.show();
  QVERIFY(QTest::qWaitForWindowExposed(&parent));
  QVERIFY(marquee.isScrolling());
  QTRY_VERIFY(marquee.offset() >= 8);  // about 40 pixels a second

  marquee.setActive(false);
  QVERIFY(!marquee.isScrolling());
  const int still = marquee.offset();
  QTest::qWait(150);
  QCOMPARE(marquee.offset(), still);
  QCOMPARE(marquee.text(), QStringLiteral(":: Artysta - Tytuł ::"));

  marquee.setActive(true);
  QVERIFY(marquee.isScrolling());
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
  marquee.setText(QStringLiteral("[buforowanie: 80%]"));
  QCOMPARE(marquee.offset(), 0);
  marquee.setText(QStringLiteral("[buforowanie: 80%]"));
  QTRY_VERIFY(marquee.offset() > 0);
}

void WidgetsTest::sliderWheel_data() {
  QTest::addColumn<int>("start");
  QTest::addColumn<int>("delta");
  QTest::addColumn<int>("expected");
  QTest::newRow("up") << 50 << 120 << 55;
  QTest::newRow("down") << 50 << -120 << 45;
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
  QSignalSpy changed(&slider, &VolumeSlider::positionChanged);
  QWheelEvent wheel(QPointF(100, 14), QPointF(100, 14), QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&slider, &wheel);
  QTEST(slider.value(), "expected");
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
  slider.setPosition(37);
  slider.setPosition(140);
  slider.setValue(20);
  QCOMPARE(changed.size(), 4);
  QCOMPARE(changed.at(0).first().toInt(), 37);
  QCOMPARE(changed.at(1).first().toInt(), 37);
  QCOMPARE(changed.at(2).first().toInt(), 100);
  QCOMPARE(changed.at(3).first().toInt(), 20);
  slider.resize(275, 28);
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
  QVERIFY(button.grab().toImage() != start);

  QSignalSpy clicked(&button, &QAbstractButton::clicked);
  QSignalSpy released(&button, &BitmapButton::mouseReleased);
  QTest::mouseClick(&button, Qt::LeftButton);
  QTest::mouseClick(&button, Qt::RightButton);
  QCOMPARE(clicked.size(), 1);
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
  QCOMPARE(bar.closeButton()->geometry().right(), bar.width() - 1);
}

void WidgetsTest::skins_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("expectedName");
  QTest::addColumn<QColor>("window");
  QTest::addColumn<bool>("ownSheet");
  const QString builtIn = skory::SkinLibrary::builtInName();
  QTest::newRow("built-in by name") << builtIn << builtIn << QColor(36, 36, 36) << false;
  QTest::newRow("no name") << QString() << builtIn << QColor(36, 36, 36) << false;
  QTest::newRow("a skin of the folder") << "Niebieska" << "Niebieska" << QColor(10, 20, 60) << true;
  QTest::newRow("missing keys keep the built-in colours") << "Pusta" << "Pusta" << QColor(36, 36, 36) << true;
  QTest::newRow("unknown name") << "Brak" << builtIn << QColor(36, 36, 36) << false;
  QTest::newRow("no paths out of the folder") << "../Niebieska" << builtIn << QColor(36, 36, 36) << false;
}

void WidgetsTest::skins() {
  QFETCH(QString, name);
  QTemporaryDir folder;
  QFile blue(folder.filePath(QStringLiteral("Niebieska.qss")));
  QVERIFY(blue.open(QIODevice::WriteOnly));
  blue.write("/* eterofon-skin\n   window: #0a143c; titleBar: #000010;\n*/\nQWidget { color: #ffffff; }\n");
  blue.close();
  QFile empty(folder.filePath(QStringLiteral("Pusta.qss")));
  QVERIFY(empty.open(QIODevice::WriteOnly));
  empty.write("QWidget { color: #ffffff; }\n");
  empty.close();

  QCOMPARE(skory::SkinLibrary::available(folder.path()),
           (QStringList{skory::SkinLibrary::builtInName(), QStringLiteral("Niebieska"), QStringLiteral("Pusta")}));
  const skory::Skin skin = skory::SkinLibrary::load(folder.path(), name, 0, 0);
  QTEST(skin.name, "expectedName");
  QTEST(skin.window, "window");
  QFETCH(bool, ownSheet);
  QCOMPARE(skin.styleSheet.contains(QStringLiteral("#ffffff")), ownSheet);
}

void WidgetsTest::skinShiftTurnsEveryColour() {
  skory::Skin skin = skory::SkinLibrary::fromStyleSheet(QStringLiteral("x"), QStringLiteral("QWidget { color: #ff0000; }"));
  skin.accent = QColor(255, 0, 0);
  const skory::Skin turned = skin.shifted(120, 0);
  QCOMPARE(turned.accent, QColor(0, 255, 0));
  QCOMPARE(turned.styleSheet, QStringLiteral("QWidget { color: #00ff00; }"));
  QCOMPARE(turned.window, QColor(36, 36, 36));  // grey has no hue
  const skory::Skin grey = skin.shifted(0, -100);
  QCOMPARE(grey.accent, QColor(255, 255, 255));
  QCOMPARE(skin.shifted(0, 0).styleSheet, skin.styleSheet);
}

QTEST_MAIN(WidgetsTest)
#include "tst_widgets.moc"
