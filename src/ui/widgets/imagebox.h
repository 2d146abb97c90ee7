#pragma once
// An image control: shows a picture of its own size that the program paints
// into and then refreshes.

#include "ui/offthread/frametick.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class ImageBox : public QWidget {
  Q_OBJECT

public:
  explicit ImageBox(QWidget* parent = nullptr);

  // The picture shown, of the control's size; paint into it, then refresh().
  QImage& picture() { return m_picture; }
  void setPicture(const QImage& picture);
  // Shows the picture as it now is; from a handler of `tick`, together with
  // the tick's other painting.
  void refresh();
  // Shows `rect` of the picture, the only part that changed.
  void refresh(const QRect& rect);
  void setTick(FrameTick* tick) { m_tick = tick; }

Q_SIGNALS:
  // The toolkit has painted it.
  void painted();

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  QImage m_picture;
  QPointer<FrameTick> m_tick;
};
