/*
 * Lays out and paints a caption strip with two buttons at its right end. The buttons are child
 * widgets that handle their own clicks, which the bar passes on as its signals. A left press that
 * reaches the bar itself is handed to skory::startMove for the whole window. The skin is kept here
 * for painting and copied on to both buttons, so all three change together.
 */
#include "ui/widgets/titlebar.h"

#include "platform/skory/windowframe.h"
#include "ui/widgets/titlebutton.h"

#include <QMouseEvent>
#include <QPainter>

TitleBar::TitleBar(QWidget* parent)
    : QWidget(parent),
      m_onTop(new TitleButton(TitleButton::Glyph::OnTop, this)),
      m_close(new TitleButton(TitleButton::Glyph::Close, this)) {
  setFixedHeight(skory::Skin::TitleHeight);
  connect(m_close, &QAbstractButton::clicked, this, &TitleBar::closeClicked);
  connect(m_onTop, &QAbstractButton::clicked, this, &TitleBar::onTopReleased);
  // Gives both buttons the starting skin; they must exist by now.
  setSkin(m_skin);
}

void TitleBar::setCaption(const QString& caption) {
  m_caption = caption;
  update();
}

void TitleBar::setSkin(const skory::Skin& skin) {
  m_skin = skin;
  m_onTop->setSkin(skin);
  m_close->setSkin(skin);
  update();
}

void TitleBar::resizeEvent(QResizeEvent*) {
  const QSize button = m_close->sizeHint();
  // The buttons sit flush right: with a hint of 28 and a bar 400 wide, close starts at 372 and the
  // other at 344.
  m_close->setGeometry(width() - button.width(), 0, button.width(), height());
  m_onTop->setGeometry(width() - 2 * button.width(), 0, button.width(), height());
}

void TitleBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    skory::startMove(window());
  }
}

void TitleBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), m_skin.titleBar);
  QFont bold = font();
  bold.setBold(true);
  painter.setFont(bold);
  painter.setPen(m_skin.titleText);
  // The width ends the text at the on-top button's left edge: 8 + (344 - 8) = 344, so a long
  // caption is clipped there.
  const QRect text(8, 0, m_onTop->x() - 8, height());
  painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_caption);
}
