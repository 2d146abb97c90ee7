#include "ui/widgets/marquee.h"

#include <QEvent>
#include <QPainter>

namespace {
constexpr int Gap = 40;  // pixels between the end of the text and its next start
}

Marquee::Marquee(QWidget* parent)
    : QWidget(parent) {
  m_timer.setTimerType(Qt::PreciseTimer);
  m_timer.setInterval(m_stepMs);
  connect(&m_timer, &QTimer::timeout, this, &Marquee::step);
  // It paints its own background, so the panel beneath is not repainted at
  // every step.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void Marquee::setText(const QString& text) {
  if (text == m_text) {
    return;
  }
  m_text = text;
  renderText();
  m_offset = 0;
  m_movedMs = 0;
  m_clock.restart();
  update();
}

void Marquee::setStepInterval(int ms) {
  m_stepMs = qMax(1, ms);
  m_timer.setInterval(m_stepMs);
}

void Marquee::setActive(bool active) {
  m_active = active;
  updateTimer();
}

void Marquee::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  updateTimer();
}

void Marquee::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  updateTimer();
}

void Marquee::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
    renderText();
  }
}

void Marquee::updateTimer() {
  const bool run = m_active && isVisible();
  if (run == m_timer.isActive()) {
    return;
  }
  if (run) {
    m_clock.restart();
    m_timer.start();
  } else {
    m_movedMs += m_clock.elapsed();
    m_timer.stop();
  }
}

void Marquee::step() {
  const int loop = loopLength();
  const int offset = int(((m_movedMs + m_clock.elapsed()) / m_stepMs) % loop);
  if (offset != m_offset) {
    m_offset = offset;
    update();
  }
}

void Marquee::renderText() {
  m_textWidth = fontMetrics().horizontalAdvance(m_text);
  const qreal ratio = devicePixelRatioF();
  m_rendered = QPixmap(QSize(qMax(1, m_textWidth + 1), qMax(1, height())) * ratio);
  m_rendered.setDevicePixelRatio(ratio);
  m_rendered.fill(Qt::transparent);
  QPainter painter(&m_rendered);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.setFont(font());
  painter.drawText(QRect(0, 0, m_textWidth + 1, height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
  update();
}

void Marquee::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  renderText();
}

int Marquee::loopLength() const {
  return qMax(1, qMax(m_textWidth, width()) + Gap);
}

// The text starts at the left edge and moves left; a second copy follows
// one loop behind, so the line never runs empty.
void Marquee::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  const int loop = loopLength();
  for (int x = -m_offset; x < width(); x += loop) {
    painter.drawPixmap(x, 0, m_rendered);
  }
}
