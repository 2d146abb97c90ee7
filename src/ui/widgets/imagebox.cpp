#include "ui/widgets/imagebox.h"

#include "ui/widgets/frametick.h"

#include <QPainter>
#include <QResizeEvent>

ImageBox::ImageBox(QWidget* parent)
    : QWidget(parent) {}

void ImageBox::setPicture(const QImage& picture) {
  m_picture = picture;
  update();
}

void ImageBox::refresh() {
  if (m_tick) {
    m_tick->markDirty(this);
  } else {
    update();
  }
}

// An opaque box keeps an opaque picture, which is copied to the window's
// buffer as it is.
void ImageBox::resizeEvent(QResizeEvent* event) {
  if (m_picture.size() != event->size()) {
    const bool opaque = testAttribute(Qt::WA_OpaquePaintEvent);
    QImage resized(event->size(), opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    resized.fill(opaque ? Qt::black : Qt::transparent);
    QPainter painter(&resized);
    painter.drawImage(0, 0, m_picture);
    m_picture = resized;
  }
}

void ImageBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, m_picture);
}
