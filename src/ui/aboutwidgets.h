#pragma once
// The about window's own controls: the panel the animated title is drawn
// on, and the window's pictures, painted in code.

#include "ui/offthread/animatedarea.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

class RotoZoomer;

// A white panel showing the effect's frames while it is visible, drawn by
// the window's drawing thread where it may (see AnimatedArea), else painted
// on the GUI thread's tick.
class RotoZoomPanel : public QWidget {
  Q_OBJECT

public:
  RotoZoomPanel(RotoZoomer& effect, QWidget* parent = nullptr);

  // Starts the effect for the panel's size (see RotoZoomer::start).
  bool startEffect(const QString& text, int fontHeight, int fontWidth);
  // Stops the frames, then the effect: the panel shows white again. Any
  // number of times.
  void stopEffect();
  const AnimatedArea& area() const { return m_area; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  void updateRunning();

  RotoZoomer& m_effect;
  QImage m_picture;  // the last frame; the drawing thread's while it draws them
  AnimatedArea m_area;
};

namespace aboutpictures {
// 32 x 32 pictures of the three page buttons: 0 about, 1 history, 2 documentation.
QPixmap pageButton(int index);
// The 64 x 64 news-page picture.
QPixmap newsPage();
}  // namespace aboutpictures
