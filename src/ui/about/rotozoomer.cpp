#include "ui/about/rotozoomer.h"

#include "platform/display/directdrawing.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kFramePeriod = std::chrono::nanoseconds(1'000'000'000 / RotoZoomer::FramesPerSecond);

// Points to pixels, rounded as the classic MulDiv does.
int pointsToPixels(int points, int dpi) {
  return static_cast<int>(std::lround(static_cast<double>(points) * dpi / 72.0));
}

// Arial Black of `height` pixels whose average character is `width` pixels
// wide.
QFont titleFont(int height, int width) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(std::max(1, height));
  font.setWeight(QFont::Black);
  font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::ForceOutline));
  const int natural = QFontMetrics(font).averageCharWidth();
  if (natural > 0 && width > 0)
    font.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * width / natural)), 1, 4000));
  return font;
}

}  // namespace

RotoZoomer::RotoZoomer(QObject* parent)
    : QObject(parent) {}

RotoZoomer::~RotoZoomer() {
  stop();
}

rotozoom::Texture RotoZoomer::renderTexture(const QString& text, int fontHeight, int fontWidth, int dpi) {
  const QFont font = titleFont(pointsToPixels(fontHeight, dpi), pointsToPixels(fontWidth, dpi));
  const QFontMetrics metrics(font);
  const int w = metrics.horizontalAdvance(text);
  const int h = metrics.lineSpacing();
  rotozoom::Texture texture(rotozoom::textureWidth(w), rotozoom::textureHeight(h));

  QImage picture(texture.width, texture.height, QImage::Format_RGB32);
  picture.fill(Qt::black);
  {
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(QColor(255, 0, 0));
    painter.drawText(QRect(0, 0, texture.width, texture.height), Qt::AlignCenter | Qt::TextSingleLine, text);
  }
  for (int row = 0; row < texture.height; ++row) {
    const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(texture.height - 1 - row));
    for (int x = 0; x < texture.width; ++x)
      texture.at(x, row) = qRed(line[x]) >= 128 ? GlyphIndex : 0;
  }
  return texture;
}

bool RotoZoomer::start(const QString& text, int fontHeight, int fontWidth, QSize panel, int dpi) {
  stop();
  if (panel.width() <= 0 || panel.height() <= 0 || text.isEmpty())
    return false;
  m_texture = renderTexture(text, fontHeight, fontWidth, dpi);
  m_computer = std::make_unique<rotozoom::FrameComputer>(m_texture, panel.width(), panel.height());

  // A new ramp on every start, never the one just shown.
  m_channel = (m_channel + 1 + static_cast<int>(QRandomGenerator::global()->bounded(2))) % 3;
  m_palette = rotozoom::colourRamp(m_channel);
  m_frameNumber = 0;
  {
    std::lock_guard lock(m_wakeLock);
    m_stop = false;
    openDrawing();
  }
  QImage shown(panel, QImage::Format_RGB32);
  QImage drawn(panel, QImage::Format_RGB32);
  shown.fill(m_palette[0]);
  drawn.fill(m_palette[0]);
  m_drawn = std::move(drawn);  // the worker's only reference: writes never copy it
  {
    std::lock_guard lock(m_frameLock);
    m_shown = std::move(shown);
  }
  m_worker.reset(QThread::create([this] { run(); }));
  m_worker->setObjectName(QStringLiteral("rotozoom"));
  m_worker->start();
  return true;
}

void RotoZoomer::stop() {
  {
    std::lock_guard lock(m_wakeLock);
    m_stop = true;
  }
  m_wake.notify_all();
  if (m_worker) {
    m_worker->wait();
    m_worker.reset();
  }
  {
    std::lock_guard lock(m_wakeLock);
    finishDrawing();
    m_drawing.reset();
  }
  m_computer.reset();
  m_texture = {};
}

void RotoZoomer::setVisible(bool visible) {
  std::unique_lock lock(m_wakeLock);
  m_visible = visible;
  if (visible) {
    lock.unlock();
    m_wake.notify_all();
    return;
  }
  m_idle.wait(lock, [this] { return !m_busy; });
  finishDrawing();
}

bool RotoZoomer::setTarget(quintptr window, const QRect& area) {
  std::unique_lock lock(m_wakeLock);
  if (window != m_targetWindow || area != m_targetArea) {
    // No frame may land at the old place once the toolkit paints there.
    m_idle.wait(lock, [this] { return !m_busy; });
    finishDrawing();
    if (window != m_targetWindow)
      m_drawing.reset();
    m_targetWindow = window;
    m_targetArea = area;
    if (!m_stop)
      openDrawing();
  }
  return m_drawing != nullptr && !m_drawingFailed && !m_targetArea.isEmpty();
}

bool RotoZoomer::drawsDirectly() const {
  std::lock_guard lock(m_wakeLock);
  return m_drawing != nullptr && !m_drawingFailed && !m_targetArea.isEmpty();
}

// Opens the connection to the target's window when there is none. Called
// with m_wakeLock held and no frame in progress.
void RotoZoomer::openDrawing() {
  if (m_drawing || m_targetWindow == 0 || m_targetArea.isEmpty())
    return;
  m_drawing = platform::DirectDrawing::open(m_targetWindow);
  m_drawingFailed = false;
}

// Waits until everything drawn directly is on the screen. Called with
// m_wakeLock held and no frame in progress.
void RotoZoomer::finishDrawing() {
  if (m_drawing && !m_drawingFailed)
    m_drawing->sync();
}

void RotoZoomer::paint(QPainter& painter, QPoint at) const {
  std::lock_guard lock(m_frameLock);
  painter.drawImage(at, m_shown);
}

QImage RotoZoomer::frame() const {
  std::lock_guard lock(m_frameLock);
  return m_shown.copy();
}

void RotoZoomer::run() {
  // The first frame is due at once.
  Clock::time_point due = Clock::now();
  while (waitUntilDue(due)) {
    computeFrame();
    due = Clock::now() + kFramePeriod;
  }
}

// Sleeps until the panel is visible and the frame is due. False on stop.
// Sets m_busy when it returns true.
bool RotoZoomer::waitUntilDue(Clock::time_point due) {
  std::unique_lock lock(m_wakeLock);
  while (!m_stop) {
    if (!m_visible) {
      m_wake.wait(lock);
    } else if (Clock::now() >= due) {
      m_busy = true;
      const bool direct = m_drawing && !m_drawingFailed && !m_targetArea.isEmpty();
      m_direct = direct ? Direct{m_drawing.get(), m_targetArea} : Direct{};
      return true;
    } else {
      m_wake.wait_until(lock, due);
    }
  }
  return false;
}

void RotoZoomer::computeFrame() {
  const std::int64_t r = m_frameNumber.load() + 1;
  m_computer->step(r);
  m_frameNumber.store(r);
  publish();
  {
    std::lock_guard lock(m_wakeLock);
    m_busy = false;
  }
  m_idle.notify_all();
}

// Colours the output into the spare image (top row first) through the
// palette and swaps it in. Then either puts it straight into the target
// window, or wakes the GUI thread to paint it unless a wake-up is already
// pending.
void RotoZoomer::publish() {
  const auto& output = m_computer->output();
  const int height = m_computer->height();
  const int width = m_computer->visibleWidth();
  const std::size_t stride = m_computer->width();
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* from = output.data() + y * stride;
    auto* to = reinterpret_cast<QRgb*>(m_drawn.scanLine(height - 1 - y));
    for (int x = 0; x < width; ++x)
      to[x] = m_palette[from[x]];
  }
  bool drawn = false;
  if (m_direct.drawing != nullptr) {
    const QRect part(QPoint(0, 0), m_direct.area.size());
    m_direct.drawing->putImage(m_drawn, part, m_direct.area.topLeft());
    drawn = m_direct.drawing->flush();
    if (!drawn) {
      std::lock_guard lock(m_wakeLock);
      m_drawingFailed = true;
    }
  }
  {
    std::lock_guard lock(m_frameLock);
    m_shown.swap(m_drawn);
  }
  if (!drawn && !m_pending.exchange(true))
    QMetaObject::invokeMethod(this, &RotoZoomer::deliver, Qt::QueuedConnection);
}

void RotoZoomer::deliver() {
  m_pending = false;
  Q_EMIT frameReady();
}
