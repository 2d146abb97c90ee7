// Skins as the program wears them: the shipped skin files, the palette the
// standard widgets take from a skin, and a hue change that recolours shown
// widgets through the palette alone unless the skin brings rules of its own.
// Runs without a display (offscreen platform).

#include "platform/skory/appearance.h"
#include "platform/skory/skinlibrary.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <climits>

namespace {

// Counts the restyles a widget goes through.
class StyleChanges : public QObject {
public:
  int count = 0;

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::StyleChange)
      ++count;
    return false;
  }
};

// A shown dialog with a field, and the colour of the field's inside. A new
// application palette reaches shown widgets through the event loop.
struct Window {
  QDialog dialog;
  QLineEdit* edit = new QLineEdit(&dialog);
  QPushButton* button = new QPushButton(QStringLiteral("OK"), &dialog);

  Window() {
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(edit);
    layout->addWidget(button);
    dialog.resize(200, 100);
    dialog.show();
  }
  QColor fieldColour() {
    const QImage shot = dialog.grab().toImage();
    return QColor(shot.pixel(edit->mapTo(&dialog, QPoint(edit->width() - 5, edit->height() / 2))));
  }
  QColor dialogColour() { return QColor(dialog.grab().toImage().pixel(1, dialog.height() - 2)); }
};

}  // namespace

class SkoryTest : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void initTestCase() { m_desktopWindow = QApplication::palette().color(QPalette::Window); }
  void cleanup() { skory::applyToProgram(skory::SkinLibrary::builtIn()); }

  // The shipped skins are colours only: they colour the windows and put no
  // style sheet on the program.
  void shippedSkins_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("window");
    QTest::addColumn<QColor>("base");
    QTest::newRow("Ocean") << "Ocean" << QColor(0x16324f) << QColor(0x10263d);
    QTest::newRow("Las") << "Las" << QColor(0x1e3b24) << QColor(0x162e1b);
    QTest::newRow("Bursztyn") << "Bursztyn" << QColor(0x4a2c12) << QColor(0x3a220d);
  }
  void shippedSkins() {
    QFETCH(QString, name);
    QVERIFY(skory::SkinLibrary::available(QStringLiteral(SKINS_DIR)).contains(name));
    const skory::Skin skin = skory::SkinLibrary::load(QStringLiteral(SKINS_DIR), name, 0, 0);
    QCOMPARE(skin.name, name);
    QVERIFY(skin.colourWindows);
    QCOMPARE(skin.styleSheet, QString());
    QTEST(skin.window, "window");
    QTEST(skin.base, "base");
    const QPalette palette = skin.widgetPalette();
    QTEST(palette.color(QPalette::Window), "window");
    QTEST(palette.color(QPalette::Base), "base");
    QCOMPARE(palette.color(QPalette::Disabled, QPalette::Text), skin.disabledText);
  }

  // What a skin file gives: the colour block is no rule, a file of comments
  // alone has no style sheet, widget colours make the skin colour windows.
  void skinFile_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("styleSheet");
    QTest::addColumn<bool>("colourWindows");
    QTest::newRow("colours only") << QByteArray(
                                         "/* eterofon-skin\n window: #102030; base: #000000;\n*/\n"
                                         "/* a note */\n")
                                  << QString() << true;
    QTest::newRow("own drawing only")
        << QByteArray("/* eterofon-skin window: #102030; */") << QString() << false;
    QTest::newRow("rules") << QByteArray("/* eterofon-skin text: #ffffff; */\nQLabel { color: #ff0000; }\n")
                           << QStringLiteral("\nQLabel { color: #ff0000; }\n") << true;
  }
  void skinFile() {
    QFETCH(QByteArray, file);
    const skory::Skin skin = skory::SkinLibrary::fromStyleSheet(QStringLiteral("x"), QString::fromUtf8(file));
    QTEST(skin.styleSheet, "styleSheet");
    QTEST(skin.colourWindows, "colourWindows");
  }

  // A colours-only skin recolours shown widgets on a hue change without a
  // restyle; a skin with rules is restyled, its rules' colours turned too.
  void hueChange() {
    Window window;
    QVERIFY(QTest::qWaitForWindowExposed(&window.dialog));
    StyleChanges restyles;
    window.edit->installEventFilter(&restyles);

    skory::Skin skin = skory::SkinLibrary::fromStyleSheet(
        QStringLiteral("x"), QStringLiteral("/* eterofon-skin window: #800000; base: #ff0000; */"));
    skory::applyToProgram(skin);
    QTRY_COMPARE(window.fieldColour(), QColor(255, 0, 0));
    QTRY_COMPARE(window.dialogColour(), QColor(128, 0, 0));
    skory::applyToProgram(skin.shifted(120, 0));
    QTRY_COMPARE(window.fieldColour(), QColor(0, 255, 0));
    QTRY_COMPARE(window.dialogColour(), QColor(0, 128, 0));
    QCOMPARE(qApp->styleSheet(), QString());
    QCOMPARE(restyles.count, 0);

    skin = skory::SkinLibrary::fromStyleSheet(
        QStringLiteral("y"),
        QStringLiteral(
            "/* eterofon-skin window: #800000; base: #ff0000; */ QLineEdit { background: #0000ff; }"));
    skory::applyToProgram(skin);
    QTRY_COMPARE(window.fieldColour(), QColor(0, 0, 255));
    restyles.count = 0;
    skory::applyToProgram(skin.shifted(120, 0));
    QTRY_COMPARE(window.fieldColour(), QColor(255, 0, 0));
    QTRY_COMPARE(window.dialogColour(), QColor(0, 128, 0));
    QVERIFY(restyles.count > 0);

    // Back to colours alone: the rules go.
    skory::applyToProgram(skory::SkinLibrary::fromStyleSheet(
        QStringLiteral("z"), QStringLiteral("/* eterofon-skin base: #000080; */")));
    QCOMPARE(qApp->styleSheet(), QString());
    QTRY_COMPARE(window.fieldColour(), QColor(0, 0, 128));
  }

  // A hand-edited settings file may hold any number for the hue and the
  // saturation: they act as one turn and as the saturation's own range.
  void shiftOfAnyNumber_data() {
    QTest::addColumn<int>("hue");
    QTest::addColumn<int>("saturation");
    QTest::addColumn<int>("sameHue");
    QTest::addColumn<int>("sameSaturation");
    QTest::newRow("largest") << INT_MAX << INT_MAX << INT_MAX % 360 << 100;
    QTest::newRow("smallest") << INT_MIN << INT_MIN << INT_MIN % 360 << -100;
    QTest::newRow("many turns") << 360 * 1000 + 120 << 0 << 120 << 0;
  }

  void shiftOfAnyNumber() {
    QFETCH(int, hue);
    QFETCH(int, saturation);
    QFETCH(int, sameHue);
    QFETCH(int, sameSaturation);
    for (const QColor& colour : {QColor(128, 0, 0), QColor(30, 120, 60), QColor(90, 90, 90)}) {
      QCOMPARE(skory::shiftColour(colour, hue, saturation),
               skory::shiftColour(colour, sameHue, sameSaturation));
    }
  }

  // The built-in skin leaves the windows in the desktop's colours and gives
  // its dark colours to the menus and tool tips, turned with the hue.
  void builtInSkin() {
    skory::applyToProgram(skory::SkinLibrary::fromStyleSheet(
        QStringLiteral("x"), QStringLiteral("/* eterofon-skin base: #000080; */")));
    const skory::Skin builtIn = skory::SkinLibrary::builtIn();
    skory::applyToProgram(builtIn);
    QCOMPARE(QApplication::palette().color(QPalette::Window), m_desktopWindow);
    QCOMPARE(QApplication::palette("QMenu").color(QPalette::Base), builtIn.base);
    QCOMPARE(QToolTip::palette().color(QPalette::ToolTipBase), builtIn.base);
    QCOMPARE(qApp->styleSheet(), QString());
    skory::Skin red = builtIn;
    red.highlight = QColor(255, 0, 0);
    skory::applyToProgram(red.shifted(120, 0));
    QCOMPARE(QApplication::palette("QMenu").color(QPalette::Highlight), QColor(0, 255, 0));
  }

private:
  QColor m_desktopWindow;
};

QTEST_MAIN(SkoryTest)
#include "tst_skory.moc"
