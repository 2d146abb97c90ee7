#include "ui/widgets/frametick.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QImage>
#include <QRegion>
#include <QVarLengthArray>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>

bool isCovered(const QWidget* widget, const QRect& rect) {
  QRect area = rect;
  for (const QWidget* child = widget; !child->isWindow(); child = child->parentWidget()) {
    const QWidget* parent = child->parentWidget();
    area.translate(child->pos());
    if (!parent->rect().contains(area)) {
      return true;
    }
    bool above = false;
    for (const QObject* object : parent->children()) {
      if (object == child) {
        above = true;
      } else if (above && object->isWidgetType()) {
        const auto* sibling = static_cast<const QWidget*>(object);
        if (!sibling->isWindow() && sibling->isVisible() && sibling->geometry().intersects(area)) {
          return true;
        }
      }
    }
  }
  return false;
}

namespace {

// Pixels written as 0xffRRGGBB words show as they are.
bool isPlainImage(QPaintDevice* device) {
  if (device == nullptr || device->devType() != QInternal::Image) {
    return false;
  }
  const auto* image = static_cast<const QImage*>(device);
  const QImage::Format format = image->format();
  return image->devicePixelRatio() == 1.0 &&
         (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
          format == QImage::Format_ARGB32_Premultiplied);
}

// The strip a scroll of `rect` by `dx` uncovers.
QRect uncovered(const QRect& rect, int dx) {
  return dx < 0 ? QRect(rect.right() + 1 + dx, rect.top(), -dx, rect.height())
                : QRect(rect.left(), rect.top(), dx, rect.height());
}

}  // namespace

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
  markScrolled(widget, rect, 0);
}

void FrameTick::markDirty(QWidget* widget) {
  markDirty(widget, widget->rect());
}

void FrameTick::markScrolled(QWidget* widget, const QRect& rect, int dx) {
  if (!m_inTick) {
    widget->update(rect);
    return;
  }
  m_dirty.append({widget, rect, dx});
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

void FrameTick::paintMarked() {
  if (m_dirty.isEmpty()) {
    return;
  }
  if (paintDirectly()) {
    ++m_directPaints;
  } else {
    paintOrdinarily();
    ++m_ordinaryPaints;
  }
  m_dirty.clear();
}

// Everything marked is painted into the window's backing store by the
// widgets themselves and sent to the display in one flush. A scroll is
// done in the backing store (by the X server, in its copy of the window,
// when the contents go through the socket) and only the uncovered strip is
// painted. Qt's own pending repaints of the window go first, so nothing
// moved here is stale; a widget Qt has just repainted already shows its new
// state and is painted whole instead of scrolled.
bool FrameTick::paintDirectly() {
  QWidget* window = nullptr;
  for (const Dirty& dirty : std::as_const(m_dirty)) {
    QWidget* widget = dirty.widget;
    if (widget == nullptr || !widget->isVisible()) {
      continue;
    }
    auto* direct = dynamic_cast<DirectlyPainted*>(widget);
    if (direct == nullptr || !direct->canPaintDirectly() ||
        (window != nullptr && widget->window() != window) || isCovered(widget, dirty.rect & widget->rect())) {
      return false;
    }
    window = widget->window();
  }
  if (window == nullptr) {
    return true;
  }
  QWindow* handle = window->windowHandle();
  QBackingStore* store = window->backingStore();
  if (handle == nullptr || store == nullptr || !handle->isExposed() || !window->updatesEnabled() ||
      store->size() != window->size() || !isPlainImage(store->paintDevice())) {
    return false;
  }
  QVarLengthArray<quint64, 4> paintEvents;
  for (const Dirty& dirty : std::as_const(m_dirty)) {
    const auto* direct = dynamic_cast<const DirectlyPainted*>(dirty.widget.data());
    paintEvents.append(direct != nullptr ? direct->paintEvents() : 0);
  }
  QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);

  // A widget that is also repainted in this tick is not scrolled: the
  // scroll might move pixels that are about to change.
  const auto isRepainted = [this](const QWidget* widget) {
    return std::any_of(m_dirty.cbegin(), m_dirty.cend(),
                       [widget](const Dirty& dirty) { return dirty.widget == widget && dirty.dx == 0; });
  };
  struct Paint {
    DirectlyPainted* widget;
    QPoint origin;  // the widget's top left in the window
    QRect rect;     // widget coordinates
  };
  QVarLengthArray<Paint, 4> paints;
  QRegion flushed;
  for (qsizetype i = 0; i < m_dirty.size(); ++i) {
    const Dirty& dirty = m_dirty[i];
    QWidget* widget = dirty.widget;
    const QRect rect = widget == nullptr || !widget->isVisible() ? QRect() : dirty.rect & widget->rect();
    if (rect.isEmpty()) {
      continue;
    }
    const QPoint origin = widget->mapTo(window, QPoint());
    const QRect inWindow = rect.translated(origin);
    flushed += inWindow;
    auto* direct = dynamic_cast<DirectlyPainted*>(widget);
    const bool scrolled = dirty.dx != 0 && qAbs(dirty.dx) < rect.width() && !isRepainted(widget) &&
                          direct->paintEvents() == paintEvents[i] && store->scroll(inWindow, dirty.dx, 0);
    paints.append({direct, origin, scrolled ? uncovered(rect, dirty.dx) : rect});
  }
  if (paints.isEmpty()) {
    return true;
  }
  QRegion painted;
  for (const Paint& paint : paints) {
    painted += paint.rect.translated(paint.origin);
  }
  store->beginPaint(painted);
  auto* image = static_cast<QImage*>(store->paintDevice());
  for (const Paint& paint : paints) {
    paint.widget->paintDirectly(*image, paint.origin, paint.rect);
  }
  store->endPaint();
  store->flush(flushed, handle);
  return true;
}

// Marked widgets that share a parent are repainted through it: one
// synchronous repaint, one flush. An opaque widget is repainted itself, as
// Qt leaves out of a parent's repaint whatever its opaque children cover;
// so is a widget whose parent is a window.
void FrameTick::paintOrdinarily() {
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
}
