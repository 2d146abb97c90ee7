#pragma once
// A widget's area that changes on the window's 25 ms clock: a line of text
// moving by one pixel a step, or a picture redrawn so many times a second.
//
// Where the window allows (X11, plain 32-bit pixels, one pixel per pixel,
// the window shown and exposed, nothing over the area), the window's
// DrawingThread draws the steps straight into it and the GUI thread does
// not wake for them. Elsewhere the GUI thread's FrameTick steps the area and
// the widget is repainted the ordinary way. This class alone decides which:
// it watches the window for what changes that (showing, hiding, exposing,
// state, screen, native surface, any repaint of the window) and hands the
// area between the two, so the line's clock and the picture go on where
// the other left them. After the toolkit has painted over the area (the
// widget's paintEvent calls toolkitPainted()), the toolkit's drawing is on
// the screen first and the thread then puts the area whole.
//
// The widget says what to draw (setLine() or setFrames()), whether it runs
// (setRunning()), and paints from lineOffset() or its picture.
//
// Everything here is called on the GUI thread. A frame's painter runs on
// the drawing thread while the frames are drawn there, and owns whatever it
// draws with until setRunning(false) or setPainter() has returned. A window
// has one line and one picture drawn by its thread.

#include "ui/offthread/frametick.h"

#include <QImage>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class DrawingThread;
class QWidget;
class QWindow;

class AnimatedArea : public QObject {
  Q_OBJECT

public:
  // The area is the whole of `widget`, which owns this object. `tick`
  // steps it where the thread cannot.
  AnimatedArea(QWidget* widget, FrameTick* tick);
  ~AnimatedArea() override;

  // Steps on `tick` from now on (shared with the window's other animations).
  void setTick(FrameTick* tick);
  FrameTick* tick() const { return m_tick; }

  struct Line {
    QImage loop;      // one loop of the line at one pixel per pixel, Format_RGB32;
                      // null where it cannot be drawn from a thread
    int length = 1;   // the loop's width in pixels
    int stepMs = 25;  // per one-pixel step
  };
  // The line the area shows; `restart`: from its start again.
  void setLine(const Line& line, bool restart);
  // The line's position in pixels within the loop.
  int lineOffset() const;

  // Frames drawn into `picture` (the widget's, Format_RGB32 of its size),
  // `perSecond` of them. On the tick, frameDue() asks for each; where the
  // thread draws, the painter draws them there.
  using Painter = std::function<QRect(QImage& picture)>;
  void setFrames(QImage* picture, int perSecond);
  void setPainter(Painter painter);
  // On the GUI thread: the next frame into the picture, repainted with the
  // tick's painting.
  void paintFrame();

  void setRunning(bool on);
  bool isRunning() const { return m_running; }

  // Whether the steps may be drawn by the thread (yes by default).
  void setThreadAllowed(bool allowed);
  bool isOnThread() const { return m_onThread; }
  // Line steps and frames the window's thread has drawn.
  int threadSteps() const;

  // From the widget's paintEvent: the toolkit has painted over the area.
  void toolkitPainted() { queueReconsider(true); }

Q_SIGNALS:
  // On the GUI thread's tick: a frame is due (see paintFrame()).
  void frameDue();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The native window the thread may draw the area into, or 0.
  quintptr drawableWindow() const;
  bool threadWanted();
  void startThread();
  void stopThread();
  // Soon after the toolkit's painting: the steps to or from the thread as
  // they can be drawn, the area put whole after the toolkit painted over it.
  void reconsider();
  void queueReconsider(bool repainted);
  // The native window goes: nothing may draw into it any more.
  void dropThread();
  void watch();
  void step(qint64 ms);
  QPoint placeInWindow() const;

  QWidget* m_widget;
  QPointer<FrameTick> m_tick;
  bool m_running = false;

  Line m_line;
  bool m_isLine = false;
  int m_offset = 0;         // pixels moved, within one loop
  qint64 m_movedMs = 0;     // time moved since the line started
  qint64 m_lastTickMs = 0;  // the last tick seen while running; 0 before the first
  bool m_restart = false;   // a new line, not yet handed to the thread

  QImage* m_picture = nullptr;
  int m_perSecond = 30;
  Painter m_painter;
  qint64 m_lastFrame = -1;

  std::shared_ptr<DrawingThread> m_thread;  // for m_threadWindow; made when first wanted
  quintptr m_threadWindow = 0;
  bool m_threadAllowed = true;
  bool m_onThread = false;   // the thread steps; the tick is not held
  bool m_repainted = false;  // the toolkit painted over the area since the thread put it
  bool m_queued = false;
  QPointer<QWidget> m_window;
  QPointer<QWindow> m_handle;
};
