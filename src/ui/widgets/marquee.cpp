#include "ui/widgets/marquee.h"

#include "ui/widgets/frametick.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cstring>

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
  renderLoop();
  update();
}

void Marquee::renderLoop() {
  m_loop = QImage();
  if (devicePixelRatioF() != 1.0 || height() <= 0) {
    return;
  }
  m_loop = QImage(loopLength(), height(), QImage::Format_RGB32);
  m_loop.fill(palette().color(QPalette::Window));
  QPainter painter(&m_loop);
  painter.drawPixmap(0, 0, m_rendered);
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
  notePaintEvent();
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  const int loop = loopLength();
  for (int x = -m_offset; x < width(); x += loop) {
    painter.drawPixmap(x, 0, m_rendered);
  }
}

bool Marquee::canPaintDirectly() const {
  return !m_loop.isNull() && m_loop.width() == loopLength() && m_loop.height() == height();
}

// Widget column x shows column (x + offset) of the loop, as paintEvent draws.
void Marquee::paintDirectly(QImage& target, const QPoint& origin, const QRect& rect) {
  const int loop = m_loop.width();
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    QRgb* to = reinterpret_cast<QRgb*>(target.scanLine(origin.y() + y)) + origin.x();
    const auto* from = reinterpret_cast<const QRgb*>(m_loop.constScanLine(y));
    for (int x = rect.left(); x <= rect.right();) {
      const int column = (x + m_offset) % loop;
      const int run = qMin(rect.right() + 1 - x, loop - column);
      std::memcpy(to + x, from + column, size_t(run) * sizeof(QRgb));
      x += run;
    }
  }
}
