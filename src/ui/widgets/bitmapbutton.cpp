/*
 * Draws the chosen picture centred and repaints when the picture, the index or the hover state
 * changes. The press state comes from QAbstractButton.
 */
#include "ui/widgets/bitmapbutton.h"

#include <QMouseEvent>
#include <QPainter>

BitmapButton::BitmapButton(QWidget* parent)
    : QAbstractButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
}

void BitmapButton::setImages(const QList<QPixmap>& images) {
  m_images = images;
  update();
}

// The index is not checked here; paintEvent() draws nothing for one outside the list.
void BitmapButton::setImageIndex(int index) {
  if (index != m_index) {
    m_index = index;
    update();
  }
}

QSize BitmapButton::sizeHint() const {
  return m_images.isEmpty() ? QSize(40, 40) : m_images.first().deviceIndependentSize().toSize();
}

void BitmapButton::mouseReleaseEvent(QMouseEvent* event) {
  // The base class goes first, so clicked() is emitted before mouseReleased().
  QAbstractButton::mouseReleaseEvent(event);
  if (rect().contains(event->position().toPoint())) {
    Q_EMIT mouseReleased();
  }
}

void BitmapButton::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  update();
}

void BitmapButton::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  update();
}

// Pressed, the picture sinks by one pixel; under the mouse it is lit a little.
void BitmapButton::paintEvent(QPaintEvent*) {
  if (m_index < 0 || m_index >= m_images.size()) {
    return;
  }
  QPainter painter(this);
  const QPixmap& image = m_images.at(m_index);
  const QSize size = image.deviceIndependentSize().toSize();
  // A 32-pixel picture in a 40-pixel button starts at 4, or at 5 while pressed.
  QPoint origin((width() - size.width()) / 2, (height() - size.height()) / 2);
  if (isDown()) {
    origin += QPoint(1, 1);
  }
  painter.drawPixmap(origin, image);
  if (underMouse() && !isDown()) {
    // Adds 12% of the picture to itself: an opaque channel of 100 becomes about 112, and
    // transparent pixels stay unlit.
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    painter.setOpacity(0.12);
    painter.drawPixmap(origin, image);
  }
}
