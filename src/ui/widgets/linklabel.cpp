/*
 * Makes a label act as a link: the constructor fixes its look, and mouse events drive the
 * underline and the clicked signal.
 */
#include "ui/widgets/linklabel.h"

#include <QMouseEvent>

LinkLabel::LinkLabel(const QString& caption, QWidget* parent)
    : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setText(caption);
  setCursor(Qt::PointingHandCursor);
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, QColor(1, 1, 149));
  setPalette(colours);
  setStyleSheet(QStringLiteral("color: rgb(1, 1, 149);"));
  // Comes last because bold text is wider.
  adjustSize();
}

void LinkLabel::setUnderlined(bool underlined) {
  QFont changed = font();
  changed.setUnderline(underlined);
  setFont(changed);
}

void LinkLabel::enterEvent(QEnterEvent* event) {
  setUnderlined(true);
  QLabel::enterEvent(event);
}

void LinkLabel::leaveEvent(QEvent* event) {
  setUnderlined(false);
  QLabel::leaveEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  // Qt sends the release to the widget that was pressed, even when the pointer has left it; the
  // position test makes dragging off cancel the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    Q_EMIT clicked();
  QLabel::mouseReleaseEvent(event);
}
