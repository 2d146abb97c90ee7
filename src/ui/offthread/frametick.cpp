#include "ui/offthread/frametick.h"

#include <QHash>
#include <QRegion>
#include <QWidget>

#include <chrono>

FrameTick::FrameTick(QObject* parent)
    : QObject(parent) {
  m_timer.setTimerType(Qt::CoarseTimer);
  m_timer.setInterval(StepMs);
  connect(&m_timer, &QTimer::timeout, this, &FrameTick::onTimeout);
}

void FrameTick::hold(const QObject* holder) {
  m_holders.insert(holder);
  if (!m_timer.isActive()) {
    m_nominalMs = 0;
    m_timer.start();
  }
}

void FrameTick::release(const QObject* holder) {
  m_holders.remove(holder);
  if (m_holders.isEmpty()) {
    m_timer.stop();
    m_dirty.clear();
  }
}

void FrameTick::markDirty(QWidget* widget, const QRect& rect) {
  if (!m_inTick) {
    widget->update(rect);
    return;
  }
  m_dirty.append({widget, rect});
}

void FrameTick::markDirty(QWidget* widget) {
  markDirty(widget, widget->rect());
}

void FrameTick::onTimeout() {
  // The monotonic clock, the one Qt's timers run on.
  const qint64 now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
  if (m_nominalMs == 0) {
    m_nominalMs = (now + StepMs / 2) / StepMs * StepMs;
  } else {
    const qint64 steps = qMax<qint64>(1, (now - m_nominalMs + StepMs / 2) / StepMs);
    m_nominalMs += steps * StepMs;
  }
  m_inTick = true;
  Q_EMIT ticked(m_nominalMs);
  m_inTick = false;
  paintMarked();
}

// Marked widgets that share a parent are repainted through it: one
// synchronous repaint, one flush. An opaque widget is repainted itself, as
// Qt leaves out of a parent's repaint whatever its opaque children cover;
// so is a widget whose parent is a window.
void FrameTick::paintMarked() {
  if (m_dirty.isEmpty()) {
    return;
  }
  QHash<QWidget*, QRegion> byTarget;
  for (const Dirty& dirty : std::as_const(m_dirty)) {
    QWidget* widget = dirty.widget;
    if (widget == nullptr || !widget->isVisible()) {
      continue;
    }
    QWidget* parent = widget->parentWidget();
    const bool opaque = widget->testAttribute(Qt::WA_OpaquePaintEvent) || widget->autoFillBackground();
    if (!opaque && parent != nullptr && !parent->isWindow()) {
      byTarget[parent] += dirty.rect.translated(widget->pos());
    } else {
      byTarget[widget] += dirty.rect;
    }
  }
  for (auto it = byTarget.cbegin(); it != byTarget.cend(); ++it) {
    it.key()->repaint(it.value());
  }
  m_dirty.clear();
  ++m_paints;
}
