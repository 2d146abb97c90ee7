/*
 * Builds a frameless dialog from two panels placed by hand, the title on top and the body below,
 * with no layout managing them. Since nothing reflows by itself, growFor has to resize the window,
 * the body and the label and shift the widgets below in a fixed order. placeInCorner reads the
 * resulting size, so it comes after the last growth. The mouse handlers share a drag flag and an
 * offset to move the window, as it has no system caption.
 */
#include "ui/widgets/popupwindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {

constexpr int kFontPixels = 11;  // Tahoma 8 pt at 96 dpi

// The body panel: its colour and a one-pixel black frame.
class FramedPanel : public QWidget {
public:
  FramedPanel(const QColor& colour, QWidget* parent)
      : QWidget(parent),
        m_colour(colour) {}

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), m_colour);
    painter.setPen(Qt::black);
    // A one-pixel outline covers one pixel more than the rectangle's width and height, so without
    // the -1 the right and bottom edges would fall outside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }

private:
  QColor m_colour;
};

void setColours(QWidget* widget, const QColor& background, const QColor& text) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, background);
  palette.setColor(QPalette::WindowText, text);
  widget->setPalette(palette);
}

}  // namespace

PopupWindow::PopupWindow(const QString& caption, QSize clientSize, const QColor& bodyColour, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_title(new QLabel(this)),
      m_body(new FramedPanel(bodyColour, this)) {
  // The frame is gone, but the desktop can still list the window by this title.
  setWindowTitle(caption);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFont(noticeFont(false));
  setFixedSize(clientSize);
  // The format is set before the text, so a caption with tags is never taken for markup.
  m_title->setTextFormat(Qt::PlainText);
  m_title->setText(caption);
  m_title->setAlignment(Qt::AlignCenter);
  m_title->setFont(noticeFont(true));
  m_title->setAutoFillBackground(true);
  setColours(m_title, Qt::black, Qt::white);
  m_title->setGeometry(0, 0, clientSize.width(), titleHeight);
  m_body->setGeometry(0, titleHeight, clientSize.width(), clientSize.height() - titleHeight);
}

QLabel* PopupWindow::addLabel(const QRect& place, const QString& text, const QColor& colour, bool bold) {
  auto* label = new QLabel(m_body);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setFont(noticeFont(bold));
  // The label does not fill its background, so the body's colour shows behind the text.
  setColours(label, Qt::transparent, colour);
  label->setText(text);
  label->setGeometry(place);
  return label;
}

QPushButton* PopupWindow::addButton(const QRect& place, const QString& text, const QColor& accent) {
  auto* button = new QPushButton(text, m_body);
  // A push button in a QDialog is auto-default unless told otherwise, and Enter would then press
  // it.
  button->setAutoDefault(false);
  button->setDefault(false);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setFont(noticeFont(true));
  button->setStyleSheet(
      QStringLiteral("QPushButton { background: black; color: white; border: 1px solid black; }"
                     "QPushButton:hover, QPushButton:focus, QPushButton:pressed "
                     "{ background: %1; border-color: %1; }")
          .arg(accent.name()));
  button->setGeometry(place);
  return button;
}

int PopupWindow::growFor(QLabel* label, const QString& text, int width, const QList<QWidget*>& below,
                         int lineGrowth) {
  label->setText(text);
  const QFontMetrics metrics(label->font());
  const int lineSpacing = metrics.lineSpacing();
  // The huge height leaves the wrapping bound by the width alone, so the result is the full height
  // of the text.
  const QRect wrapped = metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text);
  // Rounds to the nearest whole line: 38 pixels at a spacing of 13 give (38 + 6) / 13 = 3. Empty
  // text still counts as one line.
  const int lines = std::max(1, (wrapped.height() + lineSpacing / 2) / lineSpacing);
  int growth = lines * lineGrowth;
  for (const QWidget* widget : below) {
    // With 3 lines of 13 pixels, a label at y 10 ends at 49; a widget at y 30 must move by at
    // least 19, which a lineGrowth of 11 already covers with 33.
    growth = std::max(growth, label->y() + lines * lineSpacing - widget->y());
  }
  const int room = workArea().height() - 2 * cornerMargin - height();
  // A window already taller than the room gives a negative value, which becomes 0, so the window
  // never shrinks here.
  growth = std::max(0, std::min(growth, room));
  setFixedSize(this->width(), height() + growth);
  // Must follow setFixedSize, since it takes the body's height from the window's new one.
  m_body->resize(this->width(), height() - titleHeight);
  label->setGeometry(label->x(), label->y(), width,
                     std::min(lines * lineSpacing, m_body->height() - label->y()));
  for (QWidget* widget : below) {
    widget->move(widget->x(), widget->y() + growth);
  }
  return growth;
}

void PopupWindow::placeInCorner() {
  const QRect area = workArea();
  // The area's own origin counts too, as a panel at the left or top shifts it. For a 1920 x 1040
  // area at 0,0 and a 300 x 200 window this gives 1605, 825.
  move(area.x() + area.width() - width() - cornerMargin, area.y() + area.height() - height() - cornerMargin);
}

QFont PopupWindow::noticeFont(bool bold) {
  QFont font;
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Nimbus Sans"),
                    QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                    QStringLiteral("DejaVu Sans")});
  font.setPixelSize(kFontPixels);
  font.setBold(bold);
  return font;
}

QRect PopupWindow::workArea() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Presses on the panels and labels reach the window (they do not take
// them), so the whole window drags like a caption.
void PopupWindow::mousePressEvent(QMouseEvent* event) {
  m_dragging = true;
  // The pointer's distance from the window's corner, kept for the whole drag so the window does
  // not jump to the pointer.
  m_dragOffset = event->globalPosition().toPoint() - pos();
  event->accept();
}

void PopupWindow::mouseMoveEvent(QMouseEvent* event) {
  if (m_dragging) {
    move(event->globalPosition().toPoint() - m_dragOffset);
  }
}

void PopupWindow::mouseReleaseEvent(QMouseEvent*) {
  m_dragging = false;
}
