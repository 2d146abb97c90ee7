#pragma once
// An image control: shows a picture of its own size that the program paints
// into and then refreshes.

#include <QImage>
#include <QWidget>

class ImageBox : public QWidget {
  Q_OBJECT

public:
  explicit ImageBox(QWidget* parent = nullptr);

  // The picture shown, of the control's size; paint into it, then refresh().
  QImage& picture() { return m_picture; }
  void setPicture(const QImage& picture);
  void refresh();

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  QImage m_picture;
};
