/*
 * Keeps one image and draws it unscaled from the top left; a change reaches the screen through the
 * shared tick if one is set and still alive, otherwise by an ordinary update.
 */
#include "ui/widgets/imagebox.h"

#include <QPainter>
#include <QResizeEvent>

ImageBox::ImageBox(QWidget* parent)
    : QWidget(parent) {}

void ImageBox::setPicture(const QImage& picture) {
  m_picture = picture;
  update();
}

void ImageBox::refresh() {
  refresh(rect());
}

void ImageBox::refresh(const QRect& rect) {
  if (rect.isEmpty()) {
    return;
  }
  if (m_tick) {
    m_tick->markDirty(this, rect);
  } else {
    update(rect);
  }
}

void ImageBox::resizeEvent(QResizeEvent* event) {
  // A picture already of the new size keeps its format; another is copied unscaled, so growing
  // adds transparent edges and shrinking cuts.
  if (m_picture.size() != event->size()) {
    QImage resized(event->size(), QImage::Format_ARGB32_Premultiplied);
    resized.fill(Qt::transparent);
    QPainter painter(&resized);
    painter.drawImage(0, 0, m_picture);
    m_picture = resized;
  }
}

void ImageBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, m_picture);
  Q_EMIT painted();
}
