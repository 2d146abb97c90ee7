#pragma once
// A button that shows one picture of a list, chosen by index, and no
// caption. It takes no keyboard focus.

#include <QAbstractButton>
#include <QList>
#include <QPixmap>

class BitmapButton : public QAbstractButton {
  Q_OBJECT

public:
  explicit BitmapButton(QWidget* parent = nullptr);

  void setImages(const QList<QPixmap>& images);
  void setImageIndex(int index);
  int imageIndex() const { return m_index; }

  QSize sizeHint() const override;

Q_SIGNALS:
  // Any mouse button released over the button.
  void mouseReleased();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  QList<QPixmap> m_images;
  int m_index = 0;
};
