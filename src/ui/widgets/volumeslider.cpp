/*
 * Replaces the look and the wheel handling of a QSlider and adds a signal of its own. Changes made
 * by mouse or keyboard arrive through valueChanged and are passed on as positionChanged. Changes
 * made by setPosition, which stepBy and the wheel also use, are announced by setPosition itself.
 * The flag m_settingPosition keeps the two paths from both reporting one change.
 */
#include "ui/widgets/volumeslider.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QWheelEvent>

namespace {
constexpr int HandleWidth = 11;
constexpr int HandleHeight = 18;
constexpr int GrooveHeight = 5;
}  // namespace

VolumeSlider::VolumeSlider(QWidget* parent)
    : QSlider(Qt::Horizontal, parent) {
  setRange(0, 100);
  setSingleStep(1);
  setPageStep(10);
  // Set before the connection below, so the starting value raises no positionChanged.
  setValue(10);
  setTickPosition(QSlider::NoTicks);
  setCursor(Qt::PointingHandCursor);
  connect(this, &QSlider::valueChanged, this, [this](int value) {
    if (!m_settingPosition) {
      Q_EMIT positionChanged(value);
    }
  });
}

void VolumeSlider::setPosition(int position) {
  // setValue raises valueChanged only when the value differs. The flag mutes that, and the emit
  // below then reports once in either case; setPosition(120) reports 100.
  m_settingPosition = true;
  setValue(qBound(minimum(), position, maximum()));
  m_settingPosition = false;
  Q_EMIT positionChanged(value());
}

void VolumeSlider::stepBy(int steps) {
  // From 98 one step up asks for 103 and ends at 100; a step at the limit still raises the signal.
  setPosition(value() + steps * WheelStep);
}

void VolumeSlider::setBackgroundColour(const QColor& colour) {
  if (colour != m_background) {
    m_background = colour;
    update();
  }
}

// One step per wheel event, whatever the size of its turn.
void VolumeSlider::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  // A sideways turn counts only when there is no vertical one.
  const int turn = delta.y() != 0 ? delta.y() : delta.x();
  if (turn != 0) {
    stepBy(turn < 0 ? -1 : 1);
  }
  // Accepted even without a turn, so the event does not scroll a parent.
  event->accept();
}

QRect VolumeSlider::handleRect() const {
  // The handle's left edge travels this far. At width 211 the span is 200, so value 50 puts the
  // handle at x 100.
  const int span = width() - HandleWidth;
  const int x = QStyle::sliderPositionFromValue(minimum(), maximum(), value(), span);
  return QRect(x, (height() - HandleHeight) / 2, HandleWidth, HandleHeight);
}

void VolumeSlider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), m_background);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRect handle = handleRect();
  // The groove is inset by half a handle at both ends, so the handle's centre travels along its
  // length.
  const QRectF groove(HandleWidth / 2.0, (height() - GrooveHeight) / 2.0, width() - HandleWidth,
                      GrooveHeight);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(70, 70, 70));
  painter.drawRoundedRect(groove, 2.5, 2.5);
  QRectF filled = groove;
  filled.setRight(handle.center().x());
  painter.setBrush(QColor(150, 150, 150));
  painter.drawRoundedRect(filled, 2.5, 2.5);

  QLinearGradient shade(handle.topLeft(), handle.bottomLeft());
  const bool lit = isSliderDown() || underMouse();
  shade.setColorAt(0, lit ? QColor(225, 225, 225) : QColor(200, 200, 200));
  shade.setColorAt(1, lit ? QColor(150, 150, 150) : QColor(120, 120, 120));
  painter.setBrush(shade);
  painter.setPen(QPen(QColor(60, 60, 60), 1));
  // The half-pixel inset centres the one-pixel outline on whole pixels, which keeps it sharp and
  // inside the handle.
  painter.drawRoundedRect(QRectF(handle).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  if (hasFocus()) {
    painter.setPen(QPen(QColor(180, 180, 180), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  }
}
