#pragma once
// One clock for the animations of a window on the GUI thread. While anyone
// holds it, it ticks every 25 ms; after each tick it repaints what the
// listeners marked at once, without posting an update, so a tick costs one
// wake-up of the main thread and one flush to the display.
//
// The timer is a coarse one of exactly 25 ms: Qt then moves its expiries onto
// the monotonic clock's multiples of 25 ms, where it also puts the program's
// 500 ms and 1 s timers, so those fire within a tick's wake-up instead of
// waking the thread on their own.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QTimer>
#include <QVector>

class QWidget;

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

  // Within a `ticked` handler: repaint `rect` of `widget` once the tick's
  // listeners are done. Outside one it is an ordinary update.
  void markDirty(QWidget* widget, const QRect& rect);
  void markDirty(QWidget* widget);

  // Ticks that repainted something, since the tick was made.
  int paints() const { return m_paints; }

Q_SIGNALS:
  // `ms`: the tick's nominal time on the monotonic clock. Ticks are StepMs
  // apart; a late tick counts the steps it missed, so the nominal time keeps
  // pace with the clock.
  void ticked(qint64 ms);

private:
  struct Dirty {
    QPointer<QWidget> widget;
    QRect rect;
  };

  void onTimeout();
  void paintMarked();

  QTimer m_timer;
  QSet<const QObject*> m_holders;
  qint64 m_nominalMs = 0;
  bool m_inTick = false;
  QVector<Dirty> m_dirty;
  int m_paints = 0;
};
