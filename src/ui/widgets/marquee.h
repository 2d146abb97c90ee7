#pragma once
// A scrolling text: one line that moves smoothly to the left and comes back
// round, one pixel per step. The position follows the clock of the steps,
// so a late step never slows the text down. It moves only while the widget
// is active and visible; its AnimatedArea decides who draws the steps.

#include "ui/offthread/animatedarea.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

class FrameTick;

class Marquee : public QWidget {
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
  bool isScrolling() const { return m_area.isRunning(); }

  // Pixels the text has moved since it was set, within one loop.
  int offset() const { return m_area.lineOffset(); }

  // Who draws the steps: the window's drawing thread where it may.
  AnimatedArea& area() { return m_area; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void updateRunning();
  void renderText(bool restart);
  int loopLength() const;

  QString m_text;
  QPixmap m_rendered;  // the text drawn once over the background; each step only copies it
  int m_textWidth = 0;
  int m_stepMs = 25;
  bool m_active = true;
  AnimatedArea m_area;
};
