#pragma once
// RotoZoomer: the about window's animated title. A worker thread computes the
// 8-bit indexed frames (rotozoomframe.h) at up to 18 a second and colours
// each through the palette. The worker never touches a widget: the panel
// publishes whether it is visible and where it lies in its native window,
// and the worker sleeps until a frame is due, or, while the panel is hidden,
// until it is shown.
//
// Where the frames go: with a target set (setTarget()) and a connection to
// the display that can draw into it, the worker puts each frame straight
// into the native window and the GUI thread is not woken at all; otherwise
// it hands the frame over and signals frameReady(), and the GUI thread
// paints it. Either way the last frame stays available to paint() for the
// toolkit's own repaints.
//
// Ordering against the toolkit's painting: setVisible(false), setTarget()
// and stop() return only once a frame in progress is done and everything
// drawn directly is on the screen, so what the toolkit paints after them
// lands over the last frame, never under it.
//
// Lifecycle: stopped -> start() -> running (paused while hidden) -> stop().
// start(), stop(), setVisible(), setTarget() and frame() are called on the
// GUI thread. stop() is where every ending of the window passes; it joins
// the worker and may be called any number of times. The destructor stops.
// The target's window must outlive the running effect.

#include "ui/about/rotozoomframe.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QThread>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

class QPainter;

namespace platform {
class DirectDrawing;
}

class RotoZoomer : public QObject {
  Q_OBJECT

public:
  // The palette index the glyphs are drawn at (pure red in the classic
  // 256-colour system palette), high on the ramp.
  static constexpr std::uint8_t GlyphIndex = 249;
  static constexpr int FramesPerSecond = 18;

  explicit RotoZoomer(QObject* parent = nullptr);
  ~RotoZoomer() override;

  // Renders `text` (Arial Black, heights in points at `dpi`) into the texture
  // and starts the worker for a panel of `panel` pixels, in a new random
  // colour ramp. A running effect is stopped first. False, and nothing runs,
  // when the panel or the text has no size.
  bool start(const QString& text, int fontHeight, int fontWidth, QSize panel, int dpi);
  void stop();
  bool running() const { return m_worker != nullptr; }

  // Published by the GUI thread; the worker computes no frame while false.
  // Hiding returns once a frame in progress is done, so the frame number
  // stays where it is from then on.
  void setVisible(bool visible);

  // Where frames are drawn directly: the native window `window` and the
  // panel's place `area` in its pixels (0 and an empty area: hand frames
  // over instead). Kept across start() and stop(). Returns whether frames
  // now go straight to the window.
  bool setTarget(quintptr window, const QRect& area);
  bool drawsDirectly() const;

  // Paints the last frame handed over at `at`.
  void paint(QPainter& painter, QPoint at) const;
  // A copy of the last frame (visible width x height, each pixel the ramp's
  // colour of the frame's 8-bit index).
  QImage frame() const;
  // Frames computed since start (worker-written).
  std::int64_t frameNumber() const { return m_frameNumber.load(); }
  int colourChannel() const { return m_channel; }

  // The texture of a text, as start() renders it: Wt x Ht, bottom row first,
  // GlyphIndex where a glyph covers the pixel, else 0.
  static rotozoom::Texture renderTexture(const QString& text, int fontHeight, int fontWidth, int dpi);

Q_SIGNALS:
  // A new frame is ready; at most one is pending at a time.
  void frameReady();

private:
  void run();
  bool waitUntilDue(std::chrono::steady_clock::time_point due);
  void computeFrame();
  void publish();
  void deliver();
  void openDrawing();
  void finishDrawing();

  // Where the worker's current frame goes directly; taken when the frame
  // starts, so it holds for the whole frame.
  struct Direct {
    platform::DirectDrawing* drawing = nullptr;
    QRect area;
  };

  // Written by the GUI thread before the worker starts, read-only while it runs.
  rotozoom::Texture m_texture;
  std::unique_ptr<rotozoom::FrameComputer> m_computer;  // used by the worker only
  int m_channel = 0;
  std::array<QRgb, 256> m_palette{};  // the ramp of m_channel
  std::unique_ptr<QThread> m_worker;  // named "rotozoom"

  // Guarded by m_wakeLock; written by the GUI thread.
  mutable std::mutex m_wakeLock;
  std::condition_variable m_wake;
  std::condition_variable m_idle;
  bool m_stop = true;
  bool m_visible = false;
  bool m_busy = false;  // written by the worker: a frame is being computed
  // The target, as setTarget() published it.
  quintptr m_targetWindow = 0;
  QRect m_targetArea;
  // The connection drawing into the target while the worker runs: opened and
  // closed by the GUI thread while no frame is in progress, used by the
  // worker during a frame.
  std::unique_ptr<platform::DirectDrawing> m_drawing;
  bool m_drawingFailed = false;  // written by the worker: frames are handed over again
  Direct m_direct;               // written by the worker, for its current frame

  // Guarded by m_frameLock; swapped in by the worker, read by the GUI thread.
  mutable std::mutex m_frameLock;
  QImage m_shown;
  QImage m_drawn;  // used by the worker only: the next frame, coloured outside the lock

  std::atomic<std::int64_t> m_frameNumber{0};  // written by the worker
  std::atomic<bool> m_pending{false};          // set by the worker, cleared by the GUI thread
};
