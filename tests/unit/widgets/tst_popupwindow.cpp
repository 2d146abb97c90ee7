// The notice window base: growth by lines, never past the work area,
// its corner, plain text, dragging and no default answer.
#include "ui/widgets/popupwindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

// Checks the notice window through a small Fixture with one label and one button, built anew in
// each test. Most tests call growFor() with a text and the buttons to move, then compare the
// window's height and the button's place with the fixture's starting sizes. The last two show the
// window and send it mouse and key events, so they wait for it to be exposed first.
class TestPopupWindow : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void growsByLines_data();
  void growsByLines();
  void tallLinesStayAboveTheButtons();
  void neverBeyondTheWorkArea();
  void sitsInTheCorner();
  void showsMarkupAsText();
  void dragsFromALabel();
  void enterAnswersNothing();
};

namespace {

// window must stay the first member: the initialisers of text and yes call it, and members are
// initialised in the order they are declared. The tests use the numbers given here: height 184,
// label top 33 and button top 94.
struct Fixture {
  PopupWindow window{QStringLiteral("Tytuł"), QSize(381, 184), QColor(0, 97, 193)};
  QLabel* text = window.addLabel(QRect(80, 33, 49, 13), QStringLiteral("%opis%"), Qt::white, true);
  QPushButton* yes = window.addButton(QRect(264, 94, 49, 25), QStringLiteral("&Tak"), QColor(128, 0, 128));
};

}  // namespace

void TestPopupWindow::growsByLines_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("lines");
  // An empty text still counts as one line, and an empty line between two others counts as well.
  QTest::newRow("empty") << QString() << 1;
  QTest::newRow("one line") << QStringLiteral("Audycję prowadzi Jan") << 1;
  QTest::newRow("text, empty line, host") << QStringLiteral("Krótki tekst\n\nAudycję prowadzi Jan") << 3;
  QTest::newRow("four lines") << QStringLiteral("Raz\nDwa\n\nAudycję prowadzi Jan") << 4;
}

void TestPopupWindow::growsByLines() {
  QFETCH(QString, text);
  QFETCH(int, lines);
  Fixture f;
  const int growth = f.window.growFor(f.text, text, 280, {f.yes});
  // Each line adds 11 pixels: four lines give 44, so the window becomes 228 high and the button
  // moves from 94 to 138.
  QCOMPARE(growth, lines * 11);
  QCOMPARE(f.window.height(), 184 + growth);
  QCOMPARE(f.yes->y(), 94 + growth);
  QCOMPARE(f.text->height(), lines * QFontMetrics(f.text->font()).lineSpacing());
  QVERIFY(f.yes->y() > f.text->geometry().bottom());
}

// Lines taller than 11 pixels can outrun the rule: then the window grows
// just enough that the text ends above the button.
void TestPopupWindow::tallLinesStayAboveTheButtons() {
  Fixture f;
  QFont big = f.text->font();
  big.setPixelSize(40);
  f.text->setFont(big);
  const int spacing = QFontMetrics(big).lineSpacing();
  const int growth = f.window.growFor(f.text, QStringLiteral("Raz\nDwa\nTrzy"), 280, {f.yes});
  // The text's top plus its height, less the button's old top. With a line spacing of 47 that is
  // 33 + 141 - 94 = 80, more than the 33 that three lines would give by the rule, and the button
  // lands at 174, right where the text ends.
  QCOMPARE(growth, 33 + 3 * spacing - 94);
  QCOMPARE(f.yes->y(), f.text->y() + f.text->height());
}

void TestPopupWindow::neverBeyondTheWorkArea() {
  Fixture f;
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // At 11 pixels a line, 500 lines would add at least 5500 pixels, so the limit decides the height
  // on ordinary screens.
  f.window.growFor(f.text, QStringLiteral("linia\n").repeated(500), 280, {f.yes});
  QCOMPARE(f.window.height(), area.height() - 2 * PopupWindow::cornerMargin);
  QVERIFY(f.yes->geometry().bottom() < f.window.height());
}

void TestPopupWindow::sitsInTheCorner() {
  Fixture f;
  f.window.growFor(f.text, QStringLiteral("x"), 280, {f.yes});
  f.window.placeInCorner();
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // right() is the last column inside the window, hence the extra 1: on an area 800 wide starting
  // at 0, a right() of 784 leaves 15 free columns.
  QCOMPARE(area.x() + area.width() - f.window.geometry().right() - 1, 15);
  QCOMPARE(area.y() + area.height() - f.window.geometry().bottom() - 1, 15);
}

void TestPopupWindow::showsMarkupAsText() {
  Fixture f;
  const QString title = QStringLiteral("<b>Rock</b> <img src=x>");
  f.window.growFor(f.text, title, 280, {});
  QCOMPARE(f.text->textFormat(), Qt::PlainText);
  QCOMPARE(f.window.titleLabel()->textFormat(), Qt::PlainText);
  QCOMPARE(f.text->text(), title);
}

void TestPopupWindow::dragsFromALabel() {
  Fixture f;
  f.window.move(100, 100);
  f.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f.window));
  const QPoint start = f.window.pos();
  QTest::mousePress(f.text, Qt::LeftButton, {}, QPoint(5, 5));
  // Built by hand so that it states the left button as held and carries the global position
  // matching (25, 35). From the press at (5, 5) that is a move of (20, 30), which the window must
  // follow.
  QMouseEvent move(QEvent::MouseMove, QPointF(25, 35), f.text->mapToGlobal(QPointF(25, 35)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(f.text, &move);
  QTest::mouseRelease(f.text, Qt::LeftButton, {}, QPoint(25, 35));
  QCOMPARE(f.window.pos(), start + QPoint(20, 30));
}

void TestPopupWindow::enterAnswersNothing() {
  Fixture f;
  QSignalSpy clicked(f.yes, &QPushButton::clicked);
  f.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f.window));
  QTest::keyClick(&f.window, Qt::Key_Return);
  QTest::keyClick(&f.window, Qt::Key_Space);
  QCOMPARE(clicked.count(), 0);
  QVERIFY(f.window.isVisible());
  // A real click is counted, which shows that the zero above was not due to a dead button or spy.
  QTest::mouseClick(f.yes, Qt::LeftButton);
  QCOMPARE(clicked.count(), 1);
}

QTEST_MAIN(TestPopupWindow)
#include "tst_popupwindow.moc"
