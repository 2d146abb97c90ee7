#pragma once
// A scrolling text: one line that moves smoothly to the left and comes back
// round, one pixel per step. The position follows the clock, so a late
// step never slows the text down. Its timer runs only while the widget is
// active and visible.

#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

class Marquee : public QWidget {
  Q_OBJECT

public:
  explicit Marquee(QWidget* parent = nullptr);

  void setText(const QString& text);
  QString text() const { return m_text; }

  // Milliseconds per one-pixel step (25 by default).
  void setStepInterval(int ms);
  int stepInterval() const { return m_stepMs; }

  // An inactive marquee keeps its text still where it is.
  void setActive(bool active);
  bool isActive() const { return m_active; }
  bool isScrolling() const { return m_timer.isActive(); }

  // Pixels the text has moved since it was set.
  int offset() const { return m_offset; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void updateTimer();
  void renderText();
  void step();
  int loopLength() const;

  QString m_text;
  QPixmap m_rendered;  // the text drawn once; each step only copies it
  int m_textWidth = 0;
  int m_stepMs = 25;
  bool m_active = true;
  int m_offset = 0;       // pixels moved, within one loop
  qint64 m_movedMs = 0;   // scrolling time before the running stretch
  QElapsedTimer m_clock;  // the running stretch
  QTimer m_timer;
};
