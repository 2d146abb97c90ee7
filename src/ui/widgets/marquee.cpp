#include "ui/widgets/marquee.h"

#include "ui/widgets/frametick.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

namespace {
constexpr int Gap = 40;  // pixels between the end of the text and its next start
}

Marquee::Marquee(QWidget* parent)
    : QWidget(parent),
      m_tick(new FrameTick(this)) {
  connect(m_tick, &FrameTick::ticked, this, &Marquee::step);
}

void Marquee::setText(const QString& text) {
  if (text == m_text) {
    return;
  }
  m_text = text;
  renderText();
  m_offset = 0;
  m_movedMs = 0;
  update();
}

void Marquee::setStepInterval(int ms) {
  m_stepMs = qMax(1, ms);
}

void Marquee::setTick(FrameTick* tick) {
  if (tick == nullptr || tick == m_tick) {
    return;
  }
  const bool holding = m_holding;
  if (holding) {
    m_tick->release(this);
  }
  disconnect(m_tick, &FrameTick::ticked, this, &Marquee::step);
  if (m_tick->parent() == this) {
    delete m_tick;
  }
  m_tick = tick;
  connect(m_tick, &FrameTick::ticked, this, &Marquee::step);
  if (holding) {
    m_lastTickMs = 0;
    m_tick->hold(this);
  }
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
  if (run == m_holding) {
    return;
  }
  m_holding = run;
  if (run) {
    m_lastTickMs = 0;
    m_tick->hold(this);
  } else {
    m_tick->release(this);
  }
}

// The first tick after a start counts as one step, as a timer's first
// timeout would.
void Marquee::step(qint64 ms) {
  if (!m_holding) {
    return;
  }
  m_movedMs += m_lastTickMs == 0 ? m_stepMs : ms - m_lastTickMs;
  m_lastTickMs = ms;
  const int loop = loopLength();
  const int offset = int((m_movedMs / m_stepMs) % loop);
  if (offset != m_offset) {
    // The line repeats every loop, so moving on by n pixels shows the same
    // as moving n pixels to the left.
    const int moved = (offset - m_offset + loop) % loop;
    m_offset = offset;
    m_tick->markScrolled(this, rect(), -moved);
  }
}

// The line is drawn once per text, over the background, so each step only
// copies opaque pixels.
void Marquee::renderText() {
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
// one loop behind, so the line never runs empty. Only the copies' parts
// within `rect` are drawn.
void Marquee::paintDirectly(QPainter& painter, const QRect& rect) {
  painter.fillRect(rect, palette().color(QPalette::Window));
  const int loop = loopLength();
  const qreal ratio = m_rendered.devicePixelRatio();
  const QRect line(QPoint(0, 0), m_rendered.deviceIndependentSize().toSize());
  for (int x = -m_offset; x <= rect.right(); x += loop) {
    const QRect part = line.translated(x, 0) & rect;
    if (!part.isEmpty()) {
      const QRectF source(QPointF(part.topLeft() - QPoint(x, 0)) * ratio, QSizeF(part.size()) * ratio);
      painter.drawPixmap(QRectF(part), m_rendered, source);
    }
  }
}

void Marquee::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  paintDirectly(painter, event->rect());
}
