#include "ui/offthread/animatedarea.h"

#include "platform/display/directdrawing.h"
#include "ui/offthread/drawingthread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPlatformSurfaceEvent>
#include <QWidget>
#include <QWindow>

namespace {

// Whether part of `widget` is hidden: outside an ancestor, or under a
// visible widget other than it and its ancestors (its own children, and
// siblings later in their parent's list, which are stacked above).
bool isCovered(const QWidget* widget) {
  for (const QObject* child : widget->children()) {
    if (child->isWidgetType() && !static_cast<const QWidget*>(child)->isWindow() &&
        static_cast<const QWidget*>(child)->isVisible()) {
      return true;
    }
  }
  QRect area = widget->rect();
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

}  // namespace

AnimatedArea::AnimatedArea(QWidget* widget, FrameTick* tick)
    : QObject(widget),
      m_widget(widget),
      m_tick(tick) {
  connect(m_tick, &FrameTick::ticked, this, &AnimatedArea::step);
  widget->installEventFilter(this);
  // The thread must not outlive the window it draws into, nor what a
  // painter draws with, whichever way the program ends.
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
    m_threadAllowed = false;
    dropThread();
  });
}

AnimatedArea::~AnimatedArea() {
  if (m_onThread) {
    if (m_isLine) {
      m_thread->stopLine();
    } else {
      m_thread->stopFrames();
    }
  } else if (m_running && m_tick) {
    m_tick->release(this);
  }
}

void AnimatedArea::setTick(FrameTick* tick) {
  if (tick == nullptr || tick == m_tick) {
    return;
  }
  const bool holding = m_running && !m_onThread;
  if (holding) {
    m_tick->release(this);
  }
  disconnect(m_tick, &FrameTick::ticked, this, &AnimatedArea::step);
  m_tick = tick;
  connect(m_tick, &FrameTick::ticked, this, &AnimatedArea::step);
  if (holding) {
    m_lastTickMs = 0;
    m_tick->hold(this);
  }
}

void AnimatedArea::setLine(const Line& line, bool restart) {
  m_isLine = true;
  m_line = line;
  m_line.length = qMax(1, line.length);
  m_line.stepMs = qMax(1, line.stepMs);
  if (restart) {
    m_offset = 0;
    m_movedMs = 0;
    m_restart = m_onThread;
  } else {
    m_offset = int((m_movedMs / m_line.stepMs) % m_line.length);
  }
  queueReconsider(true);
}

int AnimatedArea::lineOffset() const {
  return m_onThread && !m_restart ? m_thread->lineOffset() : m_offset;
}

void AnimatedArea::setFrames(QImage* picture, int perSecond) {
  m_isLine = false;
  m_picture = picture;
  m_perSecond = qMax(1, perSecond);
}

void AnimatedArea::setPainter(Painter painter) {
  if (m_onThread) {
    stopThread();
    m_tick->hold(this);
  }
  m_painter = std::move(painter);
  queueReconsider(false);
}

void AnimatedArea::paintFrame() {
  if (m_painter && m_picture != nullptr && !m_onThread) {
    const QRect changed = m_painter(*m_picture) & m_widget->rect();
    if (!changed.isEmpty()) {
      m_tick->markDirty(m_widget, changed);
    }
  }
}

void AnimatedArea::setRunning(bool on) {
  if (on == m_running) {
    return;
  }
  m_running = on;
  m_lastTickMs = 0;
  m_lastFrame = -1;
  if (on) {
    watch();
    if (threadWanted()) {
      startThread();
    } else {
      m_tick->hold(this);
    }
  } else if (m_onThread) {
    stopThread();
  } else {
    m_tick->release(this);
  }
}

void AnimatedArea::setThreadAllowed(bool allowed) {
  m_threadAllowed = allowed;
  queueReconsider(false);
}

int AnimatedArea::threadSteps() const {
  if (!m_thread) {
    return 0;
  }
  return m_isLine ? m_thread->lineSteps() : m_thread->framesDrawn();
}

quintptr AnimatedArea::drawableWindow() const {
  const QWidget* top = m_widget->window();
  QWindow* handle = top->windowHandle();
  if (handle == nullptr || !handle->isExposed() || !m_widget->isVisible() || !top->updatesEnabled() ||
      (top->windowState() & Qt::WindowMinimized) || m_widget->devicePixelRatioF() != 1.0 ||
      isCovered(m_widget)) {
    return 0;
  }
  return handle->winId();
}

// The thread draws only where nothing else decides what the area shows.
bool AnimatedArea::threadWanted() {
  const bool drawable = m_isLine
                            ? !m_line.loop.isNull() && m_line.loop.height() >= m_widget->height()
                            : m_painter && m_picture != nullptr && m_picture->size() == m_widget->size() &&
                                  m_picture->format() == QImage::Format_RGB32;
  if (!m_threadAllowed || !m_running || !drawable) {
    return false;
  }
  const quintptr id = drawableWindow();
  if (id == 0) {
    return false;
  }
  if (m_threadWindow != id) {
    if (m_onThread) {
      stopThread();
      m_tick->hold(this);
    }
    m_thread = DrawingThread::forWindow(id);
    m_threadWindow = id;
  }
  return m_thread != nullptr;
}

QPoint AnimatedArea::placeInWindow() const {
  return m_widget->mapTo(m_widget->window(), QPoint());
}

// The toolkit's drawing goes first: the thread's whole area lands after it.
void AnimatedArea::startThread() {
  platform::syncToolkitDisplay();
  if (m_isLine) {
    m_thread->showLine({m_line.loop, QRect(placeInWindow(), m_widget->size()), m_line.stepMs},
                       DrawingThread::Clock{m_movedMs, m_lastTickMs});
  } else {
    m_thread->showFrames({m_painter, *m_picture, placeInWindow(), m_perSecond});
  }
  m_onThread = true;
  m_restart = false;
  m_repainted = false;
}

// The line's clock, or the picture, goes back to the tick where the thread
// left it, and the toolkit's copy of the area is brought up to date.
void AnimatedArea::stopThread() {
  if (m_isLine) {
    const DrawingThread::Clock clock = m_thread->stopLine();
    if (!m_restart) {
      m_movedMs = clock.movedMs;
      m_lastTickMs = clock.lastTickMs;
      m_offset = int((m_movedMs / m_line.stepMs) % m_line.length);
    }
    m_restart = false;
  } else {
    *m_picture = m_thread->stopFrames();
    m_lastFrame = -1;
  }
  m_onThread = false;
  m_widget->update();
}

void AnimatedArea::reconsider() {
  m_queued = false;
  if (!m_running) {
    return;
  }
  const bool wanted = threadWanted();
  if (m_onThread && !wanted) {
    stopThread();
    m_tick->hold(this);
  } else if (!m_onThread && wanted) {
    m_tick->release(this);
    startThread();
  } else if (m_onThread && (m_repainted || m_restart)) {
    platform::syncToolkitDisplay();
    if (m_isLine) {
      m_thread->showLine({m_line.loop, QRect(placeInWindow(), m_widget->size()), m_line.stepMs}, std::nullopt,
                         m_restart ? std::optional<qint64>(0) : std::nullopt);
    } else {
      m_thread->redrawFrames(placeInWindow());
    }
    m_restart = false;
    m_repainted = false;
  }
}

void AnimatedArea::queueReconsider(bool repainted) {
  m_repainted |= repainted;
  if (!m_queued && m_running) {
    m_queued = true;
    QMetaObject::invokeMethod(this, &AnimatedArea::reconsider, Qt::QueuedConnection);
  }
}

void AnimatedArea::dropThread() {
  if (m_onThread) {
    stopThread();
    m_tick->hold(this);
  }
  m_thread.reset();
  m_threadWindow = 0;
}

// On the GUI thread's tick, while the thread does not step the area. The
// first tick after a start counts as one step, as a timer's first timeout
// would; frame n belongs to the tick at or after n / perSecond s.
void AnimatedArea::step(qint64 ms) {
  if (!m_running || m_onThread) {
    return;
  }
  if (m_isLine) {
    m_movedMs += m_lastTickMs == 0 ? m_line.stepMs : ms - m_lastTickMs;
    m_lastTickMs = ms;
    const int offset = int((m_movedMs / m_line.stepMs) % m_line.length);
    if (offset != m_offset) {
      m_offset = offset;
      m_tick->markDirty(m_widget);
    }
    return;
  }
  const qint64 frame = ms * m_perSecond / 1000;
  if (frame != m_lastFrame) {
    m_lastFrame = frame;
    Q_EMIT frameDue();
  }
}

// Follows the widget's top-level window and its native handle as they are now.
void AnimatedArea::watch() {
  QWidget* top = m_widget->window();
  if (top != m_window) {
    if (m_window && m_window != m_widget) {
      m_window->removeEventFilter(this);
    }
    m_window = top;
    if (top != m_widget) {
      top->installEventFilter(this);
    }
  }
  QWindow* handle = top->windowHandle();
  if (handle != m_handle) {
    if (m_handle) {
      m_handle->removeEventFilter(this);
    }
    m_handle = handle;
    if (handle != nullptr) {
      handle->installEventFilter(this);
    }
  }
}

// The window's showing, exposing, state and surface, and the widget's own
// place, decide whether the thread may draw; an expose also brings back the
// toolkit's older copy of the area.
bool AnimatedArea::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
  case QEvent::PlatformSurface:
    if (static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
        QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
      dropThread();
    }
    break;
  case QEvent::Show:
  case QEvent::ParentChange:
    // The window or its native handle may be new.
    watch();
    queueReconsider(false);
    break;
  case QEvent::Move:
  case QEvent::Resize:
    if (watched == m_widget) {
      queueReconsider(true);
    }
    break;
  case QEvent::Expose:
  case QEvent::WindowStateChange:
  case QEvent::ScreenChangeInternal:
  case QEvent::WinIdChange:
    queueReconsider(true);
    break;
  case QEvent::UpdateRequest:
  case QEvent::LayoutRequest:
  case QEvent::Hide:
    queueReconsider(false);
    break;
  default:
    break;
  }
  return QObject::eventFilter(watched, event);
}
