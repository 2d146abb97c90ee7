#include "ui/widgets/marquee.h"

#include "platform/display/directdrawing.h"
#include "ui/widgets/drawingthread.h"
#include "ui/widgets/frametick.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include <cstring>

namespace {
constexpr int Gap = 40;  // pixels between the end of the text and its next start
}

Marquee::Marquee(QWidget* parent)
    : QWidget(parent),
      m_tick(new FrameTick(this)),
      m_watch(this, {[this] { return m_holding; }, [this] { reconsider(); }, [this] { dropThread(); }}) {
  connect(m_tick, &FrameTick::ticked, this, &Marquee::step);
  // The thread must not outlive the window it draws into, whichever way the
  // program ends.
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
    m_threadAllowed = false;
    if (m_onThread) {
      stopThread();
    }
    m_thread.reset();
  });
}

Marquee::~Marquee() {
  if (m_onThread) {
    m_thread->stopLine();
  }
}

void Marquee::setText(const QString& text) {
  if (text == m_text) {
    return;
  }
  m_text = text;
  renderText();
  m_offset = 0;
  m_movedMs = 0;
  m_restartLine = m_onThread;
  update();
}

void Marquee::setStepInterval(int ms) {
  m_stepMs = qMax(1, ms);
}

void Marquee::setTick(FrameTick* tick) {
  if (tick == nullptr || tick == m_tick) {
    return;
  }
  const bool holding = m_holding && !m_onThread;
  if (holding) {
    m_tick->release(this);
  }
  disconnect(m_tick, &FrameTick::ticked, this, &Marquee::step);
  if (m_tick->parent() == this) {
    delete m_tick;
  }
  m_tick = tick;
  connect(m_tick, &FrameTick::ticked, this, &Marquee::step);
  if (holding) {
    m_lastTickMs = 0;
    m_tick->hold(this);
  }
}

void Marquee::setActive(bool active) {
  m_active = active;
  updateTimer();
}

void Marquee::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  m_watch.watch();
  updateTimer();
}

void Marquee::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  updateTimer();
}

void Marquee::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
    renderText();
  }
}

void Marquee::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  m_watch.queueReconsider(true);
}

void Marquee::updateTimer() {
  const bool run = m_active && isVisible();
  if (run == m_holding) {
    return;
  }
  m_holding = run;
  if (run) {
    m_lastTickMs = 0;
    if (threadWanted()) {
      startThread();
    } else {
      m_tick->hold(this);
    }
  } else if (m_onThread) {
    stopThread();
  } else {
    m_tick->release(this);
  }
}

void Marquee::setThreadAllowed(bool allowed) {
  m_threadAllowed = allowed;
  m_watch.queueReconsider(false);
}

int Marquee::offset() const {
  return m_onThread && !m_restartLine ? m_thread->lineOffset() : m_offset;
}

int Marquee::threadSteps() const {
  return m_thread ? m_thread->lineSteps() : 0;
}

// The thread draws only where nothing else decides what the line shows:
// the window exposed, nothing over the line, one pixel per pixel.
bool Marquee::threadWanted() {
  if (!m_threadAllowed || !m_holding || !canPaintDirectly()) {
    return false;
  }
  const quintptr id = WindowWatch::drawableWindow(this);
  if (id == 0) {
    return false;
  }
  if (m_threadWindow != id) {
    if (m_onThread) {
      stopThread();
      m_tick->hold(this);
    }
    m_thread = DrawingThread::forWindow(id);
    m_threadWindow = id;
  }
  return m_thread != nullptr;
}

// The toolkit's drawing goes first: the thread's whole line lands after it.
void Marquee::startThread() {
  platform::syncToolkitDisplay();
  m_thread->showLine({m_loop, QRect(mapTo(window(), QPoint()), size()), m_stepMs},
                     DrawingThread::Clock{m_movedMs, m_lastTickMs});
  m_onThread = true;
  m_restartLine = false;
  m_watch.forgetRepaints();
}

// The clock goes back to the tick where the thread left it, and the
// toolkit's copy of the line is brought up to date.
void Marquee::stopThread() {
  const DrawingThread::Clock clock = m_thread->stopLine();
  m_onThread = false;
  if (m_restartLine) {
    m_restartLine = false;
  } else {
    m_movedMs = clock.movedMs;
    m_lastTickMs = clock.lastTickMs;
    m_offset = int((m_movedMs / m_stepMs) % loopLength());
  }
  update();
}

void Marquee::reconsider() {
  const bool wanted = threadWanted();
  if (m_onThread && !wanted) {
    stopThread();
    m_tick->hold(this);
  } else if (!m_onThread && wanted) {
    m_tick->release(this);
    startThread();
  } else if (m_onThread && (m_watch.repainted() || m_restartLine)) {
    platform::syncToolkitDisplay();
    m_thread->showLine({m_loop, QRect(mapTo(window(), QPoint()), size()), m_stepMs}, std::nullopt,
                       m_restartLine ? std::optional<qint64>(0) : std::nullopt);
    m_restartLine = false;
    m_watch.forgetRepaints();
  }
}

// Nothing may draw into the native window any more.
void Marquee::dropThread() {
  if (m_onThread) {
    stopThread();
    m_tick->hold(this);
  }
  m_thread.reset();
  m_threadWindow = 0;
}

// The first tick after a start counts as one step, as a timer's first
// timeout would.
void Marquee::step(qint64 ms) {
  // On a shared tick that runs for others while the thread steps the line.
  if (!m_holding || m_onThread) {
    return;
  }
  m_movedMs += m_lastTickMs == 0 ? m_stepMs : ms - m_lastTickMs;
  m_lastTickMs = ms;
  const int loop = loopLength();
  const int offset = int((m_movedMs / m_stepMs) % loop);
  if (offset != m_offset) {
    // The line repeats every loop, so moving on by n pixels shows the same
    // as moving n pixels to the left.
    const int moved = (offset - m_offset + loop) % loop;
    m_offset = offset;
    m_tick->markScrolled(this, rect(), -moved);
  }
}

// The line is drawn once per text, over the background, so each step only
// copies opaque pixels.
void Marquee::renderText() {
  m_textWidth = fontMetrics().horizontalAdvance(m_text);
  const qreal ratio = devicePixelRatioF();
  const QSize size = QSize(qMax(1, m_textWidth + 1), qMax(1, height())) * ratio;
  QPixmap text(size);
  text.setDevicePixelRatio(ratio);
  text.fill(Qt::transparent);
  QPainter textPainter(&text);
  textPainter.setPen(palette().color(QPalette::WindowText));
  textPainter.setFont(font());
  textPainter.drawText(QRect(0, 0, m_textWidth + 1, height()),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
  textPainter.end();
  m_rendered = QPixmap(size);
  m_rendered.setDevicePixelRatio(ratio);
  m_rendered.fill(palette().color(QPalette::Window));
  QPainter painter(&m_rendered);
  painter.drawPixmap(0, 0, text);
  painter.end();
  renderLoop();
  update();
}

void Marquee::renderLoop() {
  m_loop = QImage();
  if (devicePixelRatioF() != 1.0 || height() <= 0) {
    return;
  }
  m_loop = QImage(loopLength(), height(), QImage::Format_RGB32);
  m_loop.fill(palette().color(QPalette::Window));
  QPainter painter(&m_loop);
  painter.drawPixmap(0, 0, m_rendered);
}

void Marquee::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  renderText();
}

int Marquee::loopLength() const {
  return qMax(1, qMax(m_textWidth, width()) + Gap);
}

// The text starts at the left edge and moves left; a second copy follows
// one loop behind, so the line never runs empty.
void Marquee::paintEvent(QPaintEvent*) {
  notePaintEvent();
  m_watch.queueReconsider(true);
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  const int loop = loopLength();
  for (int x = -(offset() % loop); x < width(); x += loop) {
    painter.drawPixmap(x, 0, m_rendered);
  }
}

bool Marquee::canPaintDirectly() const {
  return !m_loop.isNull() && m_loop.width() == loopLength() && m_loop.height() == height();
}

// Widget column x shows column (x + offset) of the loop, as paintEvent draws.
void Marquee::paintDirectly(QImage& target, const QPoint& origin, const QRect& rect) {
  const int loop = m_loop.width();
  const int offset = this->offset() % loop;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    QRgb* to = reinterpret_cast<QRgb*>(target.scanLine(origin.y() + y)) + origin.x();
    const auto* from = reinterpret_cast<const QRgb*>(m_loop.constScanLine(y));
    for (int x = rect.left(); x <= rect.right();) {
      const int column = (x + offset) % loop;
      const int run = qMin(rect.right() + 1 - x, loop - column);
      std::memcpy(to + x, from + column, size_t(run) * sizeof(QRgb));
      x += run;
    }
  }
}
