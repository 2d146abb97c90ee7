#pragma once
// A thread of its own that draws a window's small animations straight into
// the window, through its own connection to the display, so the GUI thread
// does not wake for their steps: a scrolling text's line and a picture
// redrawn so many times a second (the spectrum, the about window's title).
// One thread per window, shared by whoever draws into it; AnimatedArea is
// the only user.
//
// The line is kept in an off-screen picture of the server's: a step moves
// that picture's pixels, puts the columns that came in and copies the whole
// line to the window, which then shows the right pixels whatever the toolkit
// last painted there and whatever lay over the window. Of the picture only
// the part a frame changed is put.
//
// The steps follow the same clock as FrameTick's: the monotonic clock's
// multiples of FrameTick::StepMs, a late step counting the steps it missed.
// The line's position is (time moved / step interval) modulo the loop's
// width, the time moved growing by the time between two steps and by one
// step interval on the first step after a start. Frame n of the picture is
// drawn on the first step at or after n / (frames a second) s.
//
// Everything here is called on the GUI thread.

#include <QImage>
#include <QRect>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {
class DirectDrawing;
}

class DrawingThread {
public:
  // The thread for the native window `window`, made when first asked for;
  // null where the window cannot be drawn into from a thread (not shown
  // through X11, or pixels not plain 32-bit words).
  static std::shared_ptr<DrawingThread> forWindow(quintptr window);
  ~DrawingThread();
  DrawingThread(const DrawingThread&) = delete;
  DrawingThread& operator=(const DrawingThread&) = delete;

  struct Line {
    QImage loop;  // one loop of the line (Format_RGB32), as tall as the line
    QRect place;  // where the line is in the window
    int stepMs = 25;
  };

  // Where the line's clock stands: the time moved and the nominal time of
  // the last step (0: none yet, the next step counts one step interval).
  struct Clock {
    qint64 movedMs = 0;
    qint64 lastTickMs = 0;
  };

  // Starts moving `line` (or goes on with it, when running): the whole line
  // is put and shown at the next step. `clock`, when given, is where the
  // clock stands from then on; `movedMs` alone restarts the time moved and
  // keeps the steps' rhythm. Otherwise the clock goes on.
  void showLine(const Line& line, std::optional<Clock> clock, std::optional<qint64> movedMs = {});
  // Stops moving it and waits until all it drew is on the screen. Returns
  // where the clock stood at the last step.
  Clock stopLine();
  // The line's position at the last step, in pixels within the loop.
  int lineOffset() const { return m_offset.load(std::memory_order_relaxed); }
  // Steps of the line drawn since the thread was made.
  int lineSteps() const { return m_steps.load(std::memory_order_relaxed); }

  struct Frames {
    // Draws the next frame into the picture and returns the part it
    // changed; called on the drawing thread, which owns whatever it draws
    // with from showFrames() until stopFrames() has returned.
    std::function<QRect(QImage& picture)> draw;
    QImage picture;  // Format_RGB32, as last shown
    QPoint place;    // the picture's top left in the window
    int perSecond = 30;
  };
  // Starts drawing frames; the whole picture is put with the first one.
  void showFrames(const Frames& frames);
  // The whole picture is put with the next frame, at `place` in the window.
  void redrawFrames(const QPoint& place);
  // Stops drawing them and waits until all it drew is on the screen.
  // Returns the picture as last drawn.
  QImage stopFrames();
  int framesDrawn() const { return m_frames.load(std::memory_order_relaxed); }

private:
  explicit DrawingThread(std::unique_ptr<platform::DirectDrawing> drawing);
  bool busy() const { return m_lineOn || m_framesOn; }
  // Waits, holding `lock`, until no step is being drawn, then makes sure
  // all that was drawn is on the screen.
  void settle(std::unique_lock<std::mutex>& lock);
  // Holding m_mutex: the clock handed over by showLine(), if any, becomes
  // the line's clock.
  void takeHandedClock();
  void run();
  bool drawLine(qint64 movedMs, bool newLine);
  bool drawFrame();
  void putColumns(quint32 pixmap, int offset, int from, int count);

  std::unique_ptr<platform::DirectDrawing>
      m_drawing;  // used by the drawing thread in a step, else under m_mutex

  std::mutex m_mutex;
  std::condition_variable m_wake;
  // Guarded by m_mutex, written by the GUI thread:
  bool m_quit = false;
  bool m_lineOn = false;
  Line m_handed;
  quint64 m_handedGeneration = 0;
  std::optional<Clock> m_handedClock;
  std::optional<qint64> m_handedMoved;
  bool m_framesOn = false;
  std::optional<Frames> m_handedFrames;
  std::optional<QPoint> m_redrawFramesAt;
  // Guarded by m_mutex, written by the drawing thread:
  bool m_inStep = false;
  Clock m_clock;

  std::atomic<int> m_offset{0};  // written by the drawing thread
  std::atomic<int> m_steps{0};   // written by the drawing thread
  std::atomic<int> m_frames{0};  // written by the drawing thread

  // The drawing thread's own while a step is drawn, taken from the above
  // under m_mutex; the GUI thread reads them only while no step is drawn.
  Line m_line;
  quint64 m_generation = 0;
  quint32 m_pixmap = 0;
  QSize m_pixmapSize;
  int m_shownOffset = -1;  // the offset the pixmap holds; -1: nothing valid
  Frames m_framesDrawn;
  bool m_putWholePicture = false;
  qint64 m_frame = -1;  // the last frame's number

  std::unique_ptr<QThread> m_thread;  // named "drawing"; started when everything above is set up
};
