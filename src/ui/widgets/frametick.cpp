#include "ui/widgets/frametick.h"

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
  paintDirty();
}

// Each marked widget is repainted at once, without a posted update. Its
// parent cannot stand in for it: Qt paints only a dirty widget's own
// uncovered area, and the animated widgets paint their whole rectangle
// themselves (opaque), so the parent's area beneath them is never dirty.
void FrameTick::paintDirty() {
  if (m_dirty.isEmpty()) {
    return;
  }
  QHash<QWidget*, QRegion> byWidget;
  for (const Dirty& dirty : std::as_const(m_dirty)) {
    if (dirty.widget && dirty.widget->isVisible()) {
      byWidget[dirty.widget] += dirty.rect;
    }
  }
  m_dirty.clear();
  for (auto it = byWidget.cbegin(); it != byWidget.cend(); ++it) {
    it.key()->repaint(it.value());
  }
}
