#pragma once
// One clock for the animations of a window. While anyone holds it, it ticks
// every 25 ms; after each tick it paints what the listeners marked at once,
// without posting an update, so a tick costs one wake-up of the main thread
// and one flush to the display.
//
// The timer is a coarse one of exactly 25 ms: Qt then moves its expiries onto
// the monotonic clock's multiples of 25 ms, where it also puts the program's
// 500 ms and 1 s timers, so those fire within a tick's wake-up instead of
// waking the thread on their own.
//
// Widgets that can paint any part of themselves opaque, on their own (see
// DirectlyPainted), are painted straight into the window's backing store and
// only their marked rectangles are sent to the display; a marked scroll is
// done by the display server from its copy of the window, so only the strip
// it uncovers is painted and sent. Where that is not possible (the window is
// not exposed, another widget lies over the area, the window's picture is
// not a plain 32-bit image at one pixel per pixel) the marked parts are
// repainted the ordinary way.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QTimer>
#include <QVector>

class QImage;
class QWidget;

// Whether part of `rect` (widget coordinates) is hidden: outside an
// ancestor, or under a visible widget other than `widget` and its ancestors
// (siblings later in their parent's list are stacked above).
bool isCovered(const QWidget* widget, const QRect& rect);

// A widget whose every pixel is opaque and painted by itself alone, so any
// rectangle of it can be copied into the window without its parent, a paint
// event or a painter.
class DirectlyPainted {
public:
  virtual ~DirectlyPainted() = default;
  // Whether it can be painted directly now.
  virtual bool canPaintDirectly() const = 0;
  // Writes `rect` (widget coordinates) of itself, opaque, into `target`, a
  // 32-bit picture of the window (0xffRRGGBB pixels) in which the widget's
  // top left is at `origin`.
  virtual void paintDirectly(QImage& target, const QPoint& origin, const QRect& rect) = 0;

  // Paint events Qt has sent it: a scroll marked before one of them would
  // move pixels that already show the new state.
  quint64 paintEvents() const { return m_paintEvents; }

protected:
  void notePaintEvent() { ++m_paintEvents; }

private:
  quint64 m_paintEvents = 0;  // main thread
};

class FrameTick : public QObject {
  Q_OBJECT

public:
  static constexpr int StepMs = 25;

  explicit FrameTick(QObject* parent = nullptr);

  // The tick runs while at least one holder holds it; holding twice is
  // holding once.
  void hold(const QObject* holder);
  void release(const QObject* holder);
  bool isRunning() const { return m_timer.isActive(); }

  // Within a `ticked` handler: paint `rect` of `widget` once the tick's
  // listeners are done. Outside one it is an ordinary update.
  void markDirty(QWidget* widget, const QRect& rect);
  void markDirty(QWidget* widget);
  // Within a `ticked` handler: what `widget` showed in `rect` has moved `dx`
  // pixels to the right (left when negative); `rect` stays where it is.
  // Outside one, or where the window's copy cannot be moved, `rect` is
  // repainted.
  void markScrolled(QWidget* widget, const QRect& rect, int dx);

  // Ticks that were painted straight into the window and those repainted the
  // ordinary way, since the tick was made.
  int directPaints() const { return m_directPaints; }
  int ordinaryPaints() const { return m_ordinaryPaints; }

Q_SIGNALS:
  // `ms`: the tick's nominal time on the monotonic clock. Ticks are StepMs
  // apart; a late tick counts the steps it missed, so the nominal time keeps
  // pace with the clock.
  void ticked(qint64 ms);

private:
  struct Dirty {
    QPointer<QWidget> widget;
    QRect rect;
    int dx = 0;  // a scroll of rect's contents; 0: repaint rect
  };

  void onTimeout();
  void paintMarked();
  bool paintDirectly();
  void paintOrdinarily();

  QTimer m_timer;
  QSet<const QObject*> m_holders;
  qint64 m_nominalMs = 0;
  bool m_inTick = false;
  QVector<Dirty> m_dirty;
  int m_directPaints = 0;
  int m_ordinaryPaints = 0;
};
