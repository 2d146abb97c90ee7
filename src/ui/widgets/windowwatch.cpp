/*
 * Filters the events of a widget's top-level window and of its native handle, and turns them into
 * calls to the owner's handlers. Nothing is watched until watch() is first called. Most events end
 * in one queued reconsider, while the loss of the surface is reported directly. All three handlers
 * must be set, as they are called without a check, and the widget must outlive this object.
 */
#include "ui/widgets/windowwatch.h"

#include "ui/widgets/frametick.h"

#include <QEvent>
#include <QPlatformSurfaceEvent>
#include <QWidget>
#include <QWindow>

WindowWatch::WindowWatch(QWidget* widget, Handlers handlers)
    : m_widget(widget),
      m_handlers(std::move(handlers)) {}

quintptr WindowWatch::drawableWindow(const QWidget* widget) {
  const QWidget* top = widget->window();
  QWindow* handle = top->windowHandle();
  if (handle == nullptr || !handle->isExposed() || !widget->isVisible() || !top->updatesEnabled() ||
      (top->windowState() & Qt::WindowMinimized) || widget->devicePixelRatioF() != 1.0 ||
      isCovered(widget, widget->rect())) {
    return 0;
  }
  // This is the top-level window's id, not one of the widget's own.
  return handle->winId();
}

void WindowWatch::watch() {
  QWidget* top = m_widget->window();
  if (top != m_window) {
    if (m_window) {
      // The old window loses the filter first, so a widget moved to another window no longer
      // reacts to the former one. The pointer clears itself if that window was deleted.
      m_window->removeEventFilter(this);
    }
    m_window = top;
    top->installEventFilter(this);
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

void WindowWatch::queueReconsider(bool repainted) {
  // Noted even when nothing gets queued, so the mark lasts until forgetRepaints.
  m_repainted |= repainted;
  if (!m_queued && m_handlers.running()) {
    m_queued = true;
    QMetaObject::invokeMethod(this, &WindowWatch::reconsider, Qt::QueuedConnection);
  }
}

void WindowWatch::reconsider() {
  // Cleared before the handler runs, so a request made from inside it queues a new turn.
  m_queued = false;
  if (m_handlers.running()) {
    m_handlers.reconsider();
  }
}

// The window's showing, exposing, state and surface decide whether the
// thread may draw; an expose also brings back the toolkit's older copy.
bool WindowWatch::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
  case QEvent::PlatformSurface:
    if (static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
        QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
      // Called at once, because a queued call would come after the surface is gone.
      m_handlers.surfaceGoing();
    }
    break;
  case QEvent::Show:
    // The native window may be new.
    watch();
    queueReconsider(false);
    break;
  case QEvent::Expose:
  case QEvent::WindowStateChange:
  case QEvent::ScreenChangeInternal:
  case QEvent::WinIdChange:
    // A show and an expose in the same turn queue one call, with the repaint noted.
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
