#pragma once
// The about window's own controls: the panel the animated title is drawn
// on, and the window's pictures, painted in code.

#include <QPixmap>
#include <QWidget>

class RotoZoomer;

// A white panel showing the effect's frames. It tells the effect whether it
// can be seen, so the effect pauses while its page is hidden, and where it
// lies in its native window, so the effect can draw there itself while no
// other widget lies over it and the panel is shown whole; otherwise the
// effect hands its frames over and the panel paints them.
class RotoZoomPanel : public QWidget {
  Q_OBJECT

public:
  RotoZoomPanel(RotoZoomer& effect, QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void watchSurroundings();
  void updateTarget();
  void updateTargetLater();
  bool drawnWhole() const;

  RotoZoomer& m_effect;
  bool m_updatePending = false;
};

namespace aboutpictures {
// 32 x 32 pictures of the three page buttons: 0 about, 1 history, 2 documentation.
QPixmap pageButton(int index);
// The 64 x 64 news-page picture.
QPixmap newsPage();
}  // namespace aboutpictures
