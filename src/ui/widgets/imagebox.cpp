#include "ui/widgets/imagebox.h"

#include "ui/widgets/frametick.h"

#include <QPainter>
#include <QResizeEvent>

#include <cstring>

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

bool ImageBox::canPaintDirectly() const {
  return m_picture.format() == QImage::Format_RGB32 && m_picture.size() == size();
}

void ImageBox::paintDirectly(QImage& target, const QPoint& origin, const QRect& rect) {
  const auto bytes = size_t(rect.width()) * sizeof(QRgb);
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    auto* to = reinterpret_cast<QRgb*>(target.scanLine(origin.y() + y)) + origin.x() + rect.left();
    std::memcpy(to, reinterpret_cast<const QRgb*>(m_picture.constScanLine(y)) + rect.left(), bytes);
  }
}

void ImageBox::resizeEvent(QResizeEvent* event) {
  if (m_picture.size() != event->size()) {
    QImage resized(event->size(), QImage::Format_ARGB32_Premultiplied);
    resized.fill(Qt::transparent);
    QPainter painter(&resized);
    painter.drawImage(0, 0, m_picture);
    m_picture = resized;
  }
}

void ImageBox::paintEvent(QPaintEvent*) {
  notePaintEvent();
  QPainter painter(this);
  painter.drawImage(0, 0, m_picture);
  Q_EMIT painted();
}
