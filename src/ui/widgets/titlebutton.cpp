/*
 * Paints a flat button whose look depends on the skin, the pointer and a switched-on flag.
 * Hovering or pressing fills the background, while the flag changes only the pin. The flag is
 * separate from Qt's checked state and a click does not change it here; the owner sets it through
 * setSwitchedOn.
 */
#include "ui/widgets/titlebutton.h"

#include <QPainter>
#include <QPainterPath>

TitleButton::TitleButton(Glyph glyph, QWidget* parent)
    : QAbstractButton(parent),
      m_glyph(glyph) {
  // A click leaves the keyboard focus where it was.
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_Hover);
}

void TitleButton::setSkin(const skory::Skin& skin) {
  m_skin = skin;
  update();
}

void TitleButton::setSwitchedOn(bool on) {
  if (on != m_on) {
    m_on = on;
    update();
  }
}

QSize TitleButton::sizeHint() const {
  // TitleBar takes the button's width from this hint.
  return QSize(28, skory::Skin::TitleHeight);
}

void TitleButton::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  update();
}

void TitleButton::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  update();
}

void TitleButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const bool lit = underMouse() || isDown();
  if (lit) {
    painter.fillRect(rect(), m_glyph == Glyph::Close ? m_skin.closeHover : m_skin.buttonHover);
  }
  painter.setRenderHint(QPainter::Antialiasing);
  // A 10 x 10 square in the middle of the button: at width 28 the inset is 14 - 5 = 9, so it runs
  // from 9 to 19.
  const QRectF box = QRectF(rect()).adjusted(width() / 2.0 - 5, height() / 2.0 - 5, -(width() / 2.0 - 5),
                                             -(height() / 2.0 - 5));
  if (m_glyph == Glyph::Close) {
    paintClose(painter, box);
  } else {
    paintPin(painter, box);
  }
}

void TitleButton::paintClose(QPainter& painter, const QRectF& box) {
  const bool lit = underMouse() || isDown();
  // White replaces the skin's colour while the hover fill lies behind the cross.
  painter.setPen(QPen(lit ? QColor(Qt::white) : m_skin.titleButton, 1.4, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(box.topLeft(), box.bottomRight());
  painter.drawLine(box.topRight(), box.bottomLeft());
}

// A pin: a round head on a needle; upright and lit when switched on.
void TitleButton::paintPin(QPainter& painter, const QRectF& box) {
  const QColor colour = m_on ? m_skin.accent : m_skin.titleButton;
  painter.save();
  // The origin moves to the centre, so the pin's coordinates are offsets from it and the rotation
  // turns it in place. save and restore keep this from the caller's painter.
  painter.translate(box.center());
  if (!m_on) {
    painter.rotate(45);
  }
  painter.setPen(QPen(colour, 1.4, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(0, 0), QPointF(0, 5));
  // Switched off, the head is only an outline.
  painter.setBrush(m_on ? colour : Qt::transparent);
  painter.drawRoundedRect(QRectF(-3, -5, 6, 5), 1.5, 1.5);
  painter.drawLine(QPointF(-4.5, 0), QPointF(4.5, 0));
  painter.restore();
}
