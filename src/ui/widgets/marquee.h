#pragma once
// A scrolling text: one line that moves smoothly to the left and comes back
// round, one pixel per step. The position follows the tick's clock, so a
// late step never slows the text down. It holds its tick only while the
// widget is active and visible. A step moves what is shown by one pixel and
// paints only the column that comes in on the right.

#include "ui/widgets/frametick.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

class Marquee : public QWidget, public DirectlyPainted {
  Q_OBJECT

public:
  explicit Marquee(QWidget* parent = nullptr);

  void setText(const QString& text);
  QString text() const { return m_text; }

  // Milliseconds per one-pixel step (25 by default, the tick's own step).
  void setStepInterval(int ms);
  int stepInterval() const { return m_stepMs; }

  // Moves on `tick`, shared with the window's other animations, instead of
  // a tick of its own.
  void setTick(FrameTick* tick);

  // An inactive marquee keeps its text still where it is.
  void setActive(bool active);
  bool isActive() const { return m_active; }
  bool isScrolling() const { return m_holding; }

  // Pixels the text has moved since it was set.
  int offset() const { return m_offset; }

  bool canPaintDirectly() const override;
  void paintDirectly(QImage& target, const QPoint& origin, const QRect& rect) override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void updateTimer();
  void renderText();
  void renderLoop();
  void step(qint64 ms);
  int loopLength() const;

  QString m_text;
  QPixmap m_rendered;  // the text drawn once; each step only copies it
  QImage m_loop;       // one loop of the line, text and gap, at one pixel per pixel
  int m_textWidth = 0;
  int m_stepMs = 25;
  bool m_active = true;
  int m_offset = 0;         // pixels moved, within one loop
  qint64 m_movedMs = 0;     // scrolling time since the text was set
  qint64 m_lastTickMs = 0;  // the last tick seen while running; 0 before the first
  FrameTick* m_tick;        // its own, or the window's shared one
  bool m_holding = false;
};
