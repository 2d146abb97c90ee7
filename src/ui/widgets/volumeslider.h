#pragma once
// The volume slider: 0..100 in steps of 1, moved by 5 per wheel event, in a
// grey scheme with smooth corners. `positionChanged` is raised for every
// change of position and for every setPosition, also one that keeps the
// position, so the listener can apply the volume again.

#include <QColor>
#include <QSlider>

class VolumeSlider : public QSlider {
  Q_OBJECT

public:
  static constexpr int WheelStep = 5;

  explicit VolumeSlider(QWidget* parent = nullptr);

  // Sets the position clamped to 0..100 and raises positionChanged.
  void setPosition(int position);
  // Moves by `steps` wheel steps of 5, clamped.
  void stepBy(int steps);

  void setBackgroundColour(const QColor& colour);
  QColor backgroundColour() const { return m_background; }

Q_SIGNALS:
  void positionChanged(int position);

protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

private:
  QRect handleRect() const;

  QColor m_background{36, 36, 36};
  bool m_settingPosition = false;
};
