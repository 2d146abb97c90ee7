#include "ui/aboutwidgets.h"

#include "ui/about/rotozoomer.h"
#include "ui/offthread/frametick.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <functional>

RotoZoomPanel::RotoZoomPanel(RotoZoomer& effect, QWidget* parent)
    : QWidget(parent),
      m_effect(effect),
      m_area(this, new FrameTick(this)) {
  // Every pixel is the frame's: nothing under the panel is painted first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  m_area.setFrames(&m_picture, RotoZoomer::FramesPerSecond);
  m_area.setPainter(std::bind_front(&RotoZoomer::drawNext, &effect));
  connect(&m_area, &AnimatedArea::frameDue, &m_area, &AnimatedArea::paintFrame);
}

bool RotoZoomPanel::startEffect(const QString& text, int fontHeight, int fontWidth) {
  stopEffect();
  if (!m_effect.start(text, fontHeight, fontWidth, size(), logicalDpiY()))
    return false;
  m_picture = QImage(size(), QImage::Format_RGB32);
  m_picture.fill(m_effect.background());
  updateRunning();
  update();
  return true;
}

// The frames stop first: none is being drawn when the effect goes.
void RotoZoomPanel::stopEffect() {
  m_area.setRunning(false);
  m_effect.stop();
  update();
}

void RotoZoomPanel::updateRunning() {
  m_area.setRunning(m_effect.running() && isVisible());
}

void RotoZoomPanel::paintEvent(QPaintEvent*) {
  m_area.toolkitPainted();
  QPainter painter(this);
  if (m_effect.running())
    painter.drawImage(0, 0, m_picture);
  else
    painter.fillRect(rect(), Qt::white);
}

void RotoZoomPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  updateRunning();
}

// Returns once the last frame drawn by the thread is on the screen: what
// the toolkit paints in the panel's place from now on lands over it.
void RotoZoomPanel::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  updateRunning();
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
