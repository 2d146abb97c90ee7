#pragma once
// Watches the window a widget lies in for what decides whether a drawing
// thread may draw into it: its showing and hiding, exposing, state, screen
// and native surface. On each such event it asks its owner, soon and once
// for all the events of one turn of the event loop, to reconsider, noting
// whether the toolkit may have painted over what the thread drew. Just
// before the native window goes, it tells the owner at once, so nothing
// draws into it any more.
//
// What the thread draws, when it is wanted and how the work goes back to
// the GUI thread are the owner's.

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;
class QWindow;

class WindowWatch : public QObject {
  Q_OBJECT

public:
  struct Handlers {
    // Whether the owner animates at all; while not, nothing is queued and
    // a queued reconsider is dropped.
    std::function<bool()> running;
    // The queued reconsider; repainted() tells whether the toolkit painted
    // over the drawing since forgetRepaints().
    std::function<void()> reconsider;
    // The native window is about to be destroyed.
    std::function<void()> surfaceGoing;
  };

  WindowWatch(QWidget* widget, Handlers handlers);

  // The native window a thread may draw `widget`'s area into, or 0 where
  // something else decides what the area shows: the window not shown,
  // exposed or updated, minimized, a scale other than one pixel per pixel,
  // something over the area.
  static quintptr drawableWindow(const QWidget* widget);

  // Follows the widget's top-level window and its native handle as they
  // are now; call when either may have changed.
  void watch();

  // Has the owner reconsider after the toolkit's current painting;
  // `repainted`: the toolkit painted over the drawing.
  void queueReconsider(bool repainted);
  bool repainted() const { return m_repainted; }
  // The thread has put its drawing whole again.
  void forgetRepaints() { m_repainted = false; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void reconsider();

  QWidget* m_widget;
  Handlers m_handlers;
  bool m_repainted = false;  // the toolkit painted over the drawing since forgetRepaints()
  bool m_queued = false;
  QPointer<QWidget> m_window;
  QPointer<QWindow> m_handle;
};
