#include "ui/aboutwidgets.h"

#include "ui/about/rotozoomer.h"
#include "ui/widgets/frametick.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

RotoZoomPanel::RotoZoomPanel(RotoZoomer& effect, QWidget* parent)
    : QWidget(parent),
      m_effect(effect) {
  // Every pixel is the frame's: nothing under the panel is painted first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  // A frame arrives in its own event; painting it there and then saves the
  // second event (and wake-up) a posted update would cost.
  connect(&effect, &RotoZoomer::frameReady, this, qOverload<>(&QWidget::repaint));
}

void RotoZoomPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (m_effect.running())
    m_effect.paint(painter, QPoint(0, 0));
  else
    painter.fillRect(rect(), Qt::white);
}

void RotoZoomPanel::showEvent(QShowEvent* event) {
  watchSurroundings();
  updateTarget();
  m_effect.setVisible(true);
  QWidget::showEvent(event);
}

void RotoZoomPanel::hideEvent(QHideEvent* event) {
  // Returns once the last frame drawn directly is on the screen: whatever
  // the toolkit paints in the panel's place from now on lands over it.
  m_effect.setVisible(false);
  QWidget::hideEvent(event);
}

void RotoZoomPanel::moveEvent(QMoveEvent* event) {
  updateTarget();
  QWidget::moveEvent(event);
}

void RotoZoomPanel::resizeEvent(QResizeEvent* event) {
  updateTarget();
  QWidget::resizeEvent(event);
}

bool RotoZoomPanel::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange) {
    watchSurroundings();
    updateTarget();
  }
  return QWidget::event(event);
}

// Watches what can change the panel's place in its native window or cover
// it: its ancestors up to the native one and every widget beside the panel
// or an ancestor; and the native window's exposures, which the toolkit would
// otherwise fill from its own buffer, holding an older frame.
void RotoZoomPanel::watchSurroundings() {
  QWidget* native = nativeParentWidget();
  for (QWidget* level = this; level != nullptr && level != native; level = level->parentWidget()) {
    QWidget* parent = level->parentWidget();
    if (parent == nullptr)
      break;
    parent->installEventFilter(this);
    for (QObject* child : parent->children()) {
      if (child != this && child->isWidgetType())
        child->installEventFilter(this);
    }
  }
  if (native != nullptr && native->windowHandle() != nullptr)
    native->windowHandle()->installEventFilter(this);
}

bool RotoZoomPanel::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
  case QEvent::Expose:
    if (watched->isWindowType())
      update();
    break;
  case QEvent::ChildAdded:
  case QEvent::ChildRemoved:
    if (watched->isWidgetType()) {
      watchSurroundings();
      updateTarget();
      updateTargetLater();
    }
    break;
  case QEvent::Move:
  case QEvent::Resize:
  case QEvent::Show:
  case QEvent::Hide:
  case QEvent::ZOrderChange:
    if (watched->isWidgetType() && !static_cast<QWidget*>(watched)->isWindow()) {
      updateTarget();
      // A widget's state may settle after the event: look again once it has.
      updateTargetLater();
    }
    break;
  default:
    break;
  }
  return QWidget::eventFilter(watched, event);
}

// Tells the effect where to draw directly, or that it cannot.
// Kept while the panel is hidden: the effect is paused then, and showing the
// panel looks again.
void RotoZoomPanel::updateTarget() {
  if (!isVisible())
    return;
  QWidget* native = nativeParentWidget();
  const bool direct = native != nullptr && native->internalWinId() != 0 &&
                      qFuzzyCompare(devicePixelRatioF(), 1.0) && drawnWhole();
  m_effect.setTarget(direct ? native->internalWinId() : 0,
                     direct ? QRect(mapTo(native, QPoint(0, 0)), size()) : QRect());
}

void RotoZoomPanel::updateTargetLater() {
  if (m_updatePending)
    return;
  m_updatePending = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        m_updatePending = false;
        updateTarget();
      },
      Qt::QueuedConnection);
}

// Whether every pixel of the panel is its own on the screen: no child of
// its own over it, inside each ancestor and under no widget stacked above.
bool RotoZoomPanel::drawnWhole() const {
  for (const QObject* child : children()) {
    if (child->isWidgetType() && !static_cast<const QWidget*>(child)->isWindow() &&
        static_cast<const QWidget*>(child)->isVisible())
      return false;
  }
  return !isCovered(this, rect());
}

namespace aboutpictures {

namespace {

QPixmap canvas(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// A round badge with a lower-case "i".
void paintInformation(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 110, 200));
  p.drawEllipse(QRectF(2, 2, 28, 28));
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(14, 7, 4.5, 4.5));
  p.drawRoundedRect(QRectF(14, 13.5, 4.5, 12), 1.5, 1.5);
}

// A clock face with a small star: what changed.
void paintHistory(QPainter& p) {
  p.setPen(QPen(QColor(70, 70, 70), 2));
  p.setBrush(QColor(250, 250, 240));
  p.drawEllipse(QRectF(3, 5, 24, 24));
  p.setPen(QPen(QColor(70, 70, 70), 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(15, 17), QPointF(15, 10));
  p.drawLine(QPointF(15, 17), QPointF(20, 20));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(253, 190, 32));
  p.drawPolygon(QPolygonF({QPointF(25, 1), QPointF(26.8, 5.5), QPointF(31, 6), QPointF(27.8, 8.8),
                           QPointF(29, 13), QPointF(25, 10.8), QPointF(21, 13), QPointF(22.2, 8.8),
                           QPointF(19, 6), QPointF(23.2, 5.5)}));
}

// A page of text with a folded corner.
void paintDocumentation(QPainter& p) {
  QPainterPath page;
  page.moveTo(6, 2);
  page.lineTo(20, 2);
  page.lineTo(27, 9);
  page.lineTo(27, 30);
  page.lineTo(6, 30);
  page.closeSubpath();
  p.setPen(QPen(QColor(70, 70, 70), 1.5));
  p.setBrush(Qt::white);
  p.drawPath(page);
  p.drawPolyline(QPolygonF({QPointF(20, 2), QPointF(20, 9), QPointF(27, 9)}));
  p.setPen(QPen(QColor(90, 120, 170), 1.5));
  for (int row = 0; row < 5; ++row)
    p.drawLine(QPointF(10, 13 + row * 3.5), QPointF(row == 4 ? 18 : 23, 13 + row * 3.5));
}

}  // namespace

QPixmap pageButton(int index) {
  QPixmap pixmap = canvas(32);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  if (index == 0)
    paintInformation(p);
  else if (index == 1)
    paintHistory(p);
  else
    paintDocumentation(p);
  return pixmap;
}

QPixmap newsPage() {
  QPixmap pixmap = canvas(64);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(24, 119, 242));
  p.drawRoundedRect(QRectF(4, 4, 56, 56), 10, 10);
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(44);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRectF(4, 8, 48, 52), Qt::AlignRight | Qt::AlignBottom, QStringLiteral("f"));
  return pixmap;
}

}  // namespace aboutpictures
