#include "ui/offthread/drawingthread.h"

#include "platform/display/directdrawing.h"
#include "ui/offthread/frametick.h"

#include <algorithm>
#include <chrono>
#include <map>

namespace {

using SteadyClock = std::chrono::steady_clock;

qint64 nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now().time_since_epoch()).count();
}

SteadyClock::time_point at(qint64 ms) {
  return SteadyClock::time_point(std::chrono::milliseconds(ms));
}

}  // namespace

std::shared_ptr<DrawingThread> DrawingThread::forWindow(quintptr window) {
  static std::map<quintptr, std::weak_ptr<DrawingThread>> threads;  // GUI thread only
  std::erase_if(threads, [](const auto& entry) { return entry.second.expired(); });
  if (window == 0) {
    return nullptr;
  }
  if (auto it = threads.find(window); it != threads.end()) {
    return it->second.lock();
  }
  auto drawing = platform::DirectDrawing::open(window);
  if (drawing == nullptr) {
    return nullptr;
  }
  std::shared_ptr<DrawingThread> thread(new DrawingThread(std::move(drawing)));
  threads.emplace(window, thread);
  return thread;
}

DrawingThread::DrawingThread(std::unique_ptr<platform::DirectDrawing> drawing)
    : m_drawing(std::move(drawing)) {
  m_thread.reset(QThread::create([this] { run(); }));
  m_thread->setObjectName(QStringLiteral("drawing"));
  m_thread->start();
}

DrawingThread::~DrawingThread() {
  {
    std::lock_guard lock(m_mutex);
    m_quit = true;
  }
  m_wake.notify_all();
  m_thread->wait();
  m_drawing->freePixmap(m_pixmap);
  m_drawing->flush();
}

void DrawingThread::settle(std::unique_lock<std::mutex>& lock) {
  m_wake.notify_all();
  m_wake.wait(lock, [this] { return !m_inStep; });
  m_drawing->sync();
}

void DrawingThread::showLine(const Line& line, std::optional<Clock> clock, std::optional<qint64> movedMs) {
  {
    std::lock_guard lock(m_mutex);
    m_handed = line;
    ++m_handedGeneration;
    if (clock) {
      m_handedClock = clock;
      m_handedMoved.reset();
    } else if (movedMs) {
      m_handedMoved = movedMs;
    }
    const std::optional<qint64> moved = clock ? std::optional(clock->movedMs) : movedMs;
    if (moved && line.stepMs > 0 && line.loop.width() > 0) {
      m_offset.store(int((*moved / line.stepMs) % line.loop.width()), std::memory_order_relaxed);
    }
    m_lineOn = true;
  }
  m_wake.notify_all();
}

DrawingThread::Clock DrawingThread::stopLine() {
  std::unique_lock lock(m_mutex);
  m_lineOn = false;
  settle(lock);
  // Handed over but never drawn: the clock as handed.
  takeHandedClock();
  return m_clock;
}

void DrawingThread::takeHandedClock() {
  if (m_handedClock) {
    m_clock = *m_handedClock;
    m_handedClock.reset();
  }
  if (m_handedMoved) {
    m_clock.movedMs = *m_handedMoved;
    m_handedMoved.reset();
  }
}

void DrawingThread::showFrames(const Frames& frames) {
  {
    std::lock_guard lock(m_mutex);
    m_handedFrames = frames;
    m_redrawFramesAt.reset();
    m_framesOn = true;
  }
  m_wake.notify_all();
}

void DrawingThread::redrawFrames(const QPoint& place) {
  std::lock_guard lock(m_mutex);
  if (m_handedFrames) {
    m_handedFrames->place = place;
  } else {
    m_redrawFramesAt = place;
  }
}

QImage DrawingThread::stopFrames() {
  std::unique_lock lock(m_mutex);
  m_framesOn = false;
  settle(lock);
  QImage picture = m_handedFrames ? m_handedFrames->picture : m_framesDrawn.picture;
  m_handedFrames.reset();
  m_redrawFramesAt.reset();
  m_framesDrawn = Frames();
  return picture;
}

// Steps come at the multiples of the step on the monotonic clock; a step
// that comes late counts the steps it missed. With frames alone the thread
// sleeps until the step of the next frame; with nothing to draw, without a
// timeout.
void DrawingThread::run() {
  constexpr qint64 step = FrameTick::StepMs;
  std::unique_lock lock(m_mutex);
  qint64 nominal = 0;
  while (!m_quit) {
    if (!busy()) {
      nominal = 0;
      m_wake.wait(lock, [this] { return m_quit || busy(); });
      continue;
    }
    qint64 due = nominal == 0 ? (nowMs() / step + 1) * step : nominal + step;
    if (!m_lineOn && !m_handedFrames && !m_redrawFramesAt && m_frame >= 0) {
      // Frames alone: asleep until the step of the next frame.
      const qint64 perSecond = std::max(1, m_framesDrawn.perSecond);
      const qint64 nextMs = ((m_frame + 1) * 1000 + perSecond - 1) / perSecond;
      due = std::max(due, (nextMs + step - 1) / step * step);
    }
    if (m_wake.wait_until(lock, at(due), [this] { return m_quit || !busy(); })) {
      continue;
    }
    nominal =
        nominal == 0 ? due : nominal + std::max<qint64>(1, (nowMs() - nominal + step / 2) / step) * step;

    const bool line = m_lineOn;
    bool newLine = false;
    if (line) {
      newLine = m_handedGeneration != m_generation;
      if (newLine) {
        m_line = m_handed;
        m_generation = m_handedGeneration;
      }
      takeHandedClock();
      m_clock.movedMs += m_clock.lastTickMs == 0 ? m_line.stepMs : nominal - m_clock.lastTickMs;
      m_clock.lastTickMs = nominal;
    }
    bool frame = false;
    if (m_framesOn) {
      if (m_handedFrames) {
        m_framesDrawn = std::move(*m_handedFrames);
        m_handedFrames.reset();
        m_putWholePicture = true;
        m_frame = -1;
      }
      if (m_redrawFramesAt) {
        m_framesDrawn.place = *m_redrawFramesAt;
        m_redrawFramesAt.reset();
        m_putWholePicture = true;
      }
      const qint64 number = nominal * std::max(1, m_framesDrawn.perSecond) / 1000;
      frame = number != m_frame;
      m_frame = number;
    }
    const qint64 moved = m_clock.movedMs;
    m_inStep = true;
    lock.unlock();
    bool sent = line && drawLine(moved, newLine);
    sent = (frame && drawFrame()) || sent;
    if (sent) {
      m_drawing->flush();
    }
    lock.lock();
    m_inStep = false;
    m_wake.notify_all();
  }
}

// The picture's next frame; only what it changed is put, all of it after
// the toolkit painted over it.
bool DrawingThread::drawFrame() {
  QImage& picture = m_framesDrawn.picture;
  if (!m_framesDrawn.draw || picture.isNull()) {
    return false;
  }
  QRect changed = m_framesDrawn.draw(picture);
  if (m_putWholePicture) {
    changed = picture.rect();
    m_putWholePicture = false;
  }
  changed &= picture.rect();
  m_frames.fetch_add(1, std::memory_order_relaxed);
  if (changed.isEmpty()) {
    return false;
  }
  m_drawing->putImage(picture, changed, m_framesDrawn.place + changed.topLeft());
  return true;
}

// The pixmap holds the line as last shown: a step moves its pixels by the
// pixels the line moved, puts the columns that came in on the right and
// copies the whole line to the window. A new line, or one moved further
// than its width, is put whole.
bool DrawingThread::drawLine(qint64 movedMs, bool newLine) {
  const int loop = m_line.loop.width();
  const QRect place = m_line.place;
  if (loop <= 0 || place.isEmpty() || m_line.stepMs <= 0 || m_line.loop.height() < place.height()) {
    return false;
  }
  const int offset = int((movedMs / m_line.stepMs) % loop);
  m_offset.store(offset, std::memory_order_relaxed);
  if (m_pixmapSize != place.size()) {
    m_drawing->freePixmap(m_pixmap);
    m_pixmap = m_drawing->createPixmap(place.size());
    m_pixmapSize = place.size();
    m_shownOffset = -1;
  }
  if (newLine) {
    m_shownOffset = -1;
  }
  if (m_pixmap == 0) {
    // No room for a pixmap in the server: the whole line each step.
    putColumns(0, offset, 0, place.width());
  } else if (m_shownOffset != offset) {
    const int moved = m_shownOffset < 0 ? place.width() : (offset - m_shownOffset + loop) % loop;
    if (moved >= place.width()) {
      putColumns(m_pixmap, offset, 0, place.width());
    } else {
      m_drawing->copyArea(m_pixmap, QRect(moved, 0, place.width() - moved, place.height()), -moved, 0);
      putColumns(m_pixmap, offset, place.width() - moved, moved);
    }
    m_shownOffset = offset;
    m_drawing->copyToWindow(m_pixmap, QRect(QPoint(), place.size()), place.topLeft());
  } else {
    return false;
  }
  m_steps.fetch_add(1, std::memory_order_relaxed);
  return true;
}

// Columns [from, from + count) of the line at `offset`: column x shows the
// loop's column (x + offset) modulo its width. Into the pixmap, or straight
// into the window when there is none.
void DrawingThread::putColumns(quint32 pixmap, int offset, int from, int count) {
  const int loop = m_line.loop.width();
  const int height = m_line.place.height();
  const QPoint origin = pixmap == 0 ? m_line.place.topLeft() : QPoint();
  for (int x = from; x < from + count;) {
    const int column = (x + offset) % loop;
    const int run = std::min(from + count - x, loop - column);
    const QRect part(column, 0, run, height);
    if (pixmap == 0) {
      m_drawing->putImage(m_line.loop, part, origin + QPoint(x, 0));
    } else {
      m_drawing->putImage(pixmap, m_line.loop, part, QPoint(x, 0));
    }
    x += run;
  }
}
