#pragma once
// A thread of its own that moves a scrolling text's line straight in the
// window, through its own connection to the display, so the GUI thread does
// not wake for the text's steps.
//
// It keeps the line in an off-screen picture of the server's: a step moves
// that picture's pixels, puts the columns that came in and copies the whole
// line to the window, which then shows the right pixels whatever the toolkit
// last painted there and whatever lay over the window.
//
// The steps follow the same clock as FrameTick's: the monotonic clock's
// multiples of FrameTick::StepMs, a late step counting the steps it missed.
// The line's position is (time moved / step interval) modulo the loop's
// width, the time moved growing by the time between two steps and by one
// step interval on the first step after a start.
//
// Everything here is called on the GUI thread.

#include <QImage>
#include <QRect>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace platform {
class DirectDrawing;
}

class DrawingThread {
public:
  // Null where the window cannot be drawn into from a thread (not shown
  // through X11, or pixels not plain 32-bit words).
  static std::unique_ptr<DrawingThread> open(quintptr window);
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
  Clock stop();
  bool isRunning() const { return m_running; }

  // The line's position at the last step, in pixels within the loop.
  int offset() const { return m_offset.load(std::memory_order_relaxed); }
  // Steps drawn since the thread was made.
  int steps() const { return m_steps.load(std::memory_order_relaxed); }

private:
  explicit DrawingThread(std::unique_ptr<platform::DirectDrawing> drawing);
  void run();
  void drawStep(qint64 movedMs, bool newLine);
  void putColumns(quint32 pixmap, int offset, int from, int count);

  std::unique_ptr<platform::DirectDrawing> m_drawing;  // the drawing thread's; the GUI thread's while idle

  std::mutex m_mutex;
  std::condition_variable m_wake;
  // Guarded by m_mutex, written by the GUI thread:
  bool m_quit = false;
  bool m_running = false;  // read unlocked only on the GUI thread
  Line m_handed;
  quint64 m_handedGeneration = 0;
  std::optional<Clock> m_handedClock;
  std::optional<qint64> m_handedMoved;
  // Guarded by m_mutex, written by the drawing thread:
  bool m_idle = true;
  Clock m_clock;

  std::atomic<int> m_offset{0};  // written by the drawing thread
  std::atomic<int> m_steps{0};   // written by the drawing thread

  // The drawing thread's own, taken from the above under m_mutex at each step.
  Line m_line;
  quint64 m_generation = 0;
  quint32 m_pixmap = 0;
  QSize m_pixmapSize;
  int m_shownOffset = -1;  // the offset the pixmap holds; -1: nothing valid

  std::thread m_thread;  // last: started when everything above is set up
};
