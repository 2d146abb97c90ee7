#include "ui/widgets/marquee.h"

#include "ui/offthread/frametick.h"

#include <QEvent>
#include <QPainter>

namespace {
constexpr int Gap = 40;  // pixels between the end of the text and its next start
}

Marquee::Marquee(QWidget* parent)
    : QWidget(parent),
      m_area(this, new FrameTick(this)) {}

void Marquee::setText(const QString& text) {
  if (text == m_text) {
    return;
  }
  m_text = text;
  renderText(true);
}

void Marquee::setStepInterval(int ms) {
  m_stepMs = qMax(1, ms);
  renderText(false);
}

void Marquee::setTick(FrameTick* tick) {
  FrameTick* own = m_area.tick();
  m_area.setTick(tick);
  if (own != m_area.tick() && own->parent() == this) {
    delete own;
  }
}

void Marquee::setActive(bool active) {
  m_active = active;
  updateRunning();
}

void Marquee::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  updateRunning();
}

void Marquee::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  updateRunning();
}

void Marquee::updateRunning() {
  m_area.setRunning(m_active && isVisible());
}

void Marquee::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
    renderText(false);
  }
}

void Marquee::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  renderText(false);
}

// The line is drawn once per text, over the background, so each step only
// copies opaque pixels; at one pixel per pixel one loop of it goes to the
// area for the drawing thread.
void Marquee::renderText(bool restart) {
  m_textWidth = fontMetrics().horizontalAdvance(m_text);
  const qreal ratio = devicePixelRatioF();
  const QSize size = QSize(qMax(1, m_textWidth + 1), qMax(1, height())) * ratio;
  QPixmap text(size);
  text.setDevicePixelRatio(ratio);
  text.fill(Qt::transparent);
  QPainter textPainter(&text);
  textPainter.setPen(palette().color(QPalette::WindowText));
  textPainter.setFont(font());
  textPainter.drawText(QRect(0, 0, m_textWidth + 1, height()),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
  textPainter.end();
  m_rendered = QPixmap(size);
  m_rendered.setDevicePixelRatio(ratio);
  m_rendered.fill(palette().color(QPalette::Window));
  QPainter painter(&m_rendered);
  painter.drawPixmap(0, 0, text);
  painter.end();

  AnimatedArea::Line line{QImage(), loopLength(), m_stepMs};
  if (ratio == 1.0 && height() > 0) {
    line.loop = QImage(line.length, height(), QImage::Format_RGB32);
    line.loop.fill(palette().color(QPalette::Window));
    QPainter loopPainter(&line.loop);
    loopPainter.drawPixmap(0, 0, m_rendered);
  }
  m_area.setLine(line, restart);
  update();
}

int Marquee::loopLength() const {
  return qMax(1, qMax(m_textWidth, width()) + Gap);
}

// The text starts at the left edge and moves left; a second copy follows
// one loop behind, so the line never runs empty.
void Marquee::paintEvent(QPaintEvent*) {
  m_area.toolkitPainted();
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  const int loop = loopLength();
  for (int x = -(offset() % loop); x < width(); x += loop) {
    painter.drawPixmap(x, 0, m_rendered);
  }
}
