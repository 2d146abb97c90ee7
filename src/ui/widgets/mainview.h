#pragma once
// The main window's face: the frame with its skinned title bar and the
// 339 x 156 client area with every control at its place. It builds the
// controls and shows what it is told; the window that owns it does the rest.

#include "platform/skory/skin.h"
#include "ui/offthread/animatedarea.h"

#include <QWidget>

class BitmapButton;
class FrameTick;
class ImageBox;
class Marquee;
class QLabel;
class TitleBar;
class VolumeSlider;

class MainView : public QWidget {
  Q_OBJECT

public:
  static constexpr int ClientWidth = 339;
  static constexpr int ClientHeight = 156;

  explicit MainView(QWidget* window);
  ~MainView() override;

  // The whole window's size: the client area, the title bar and the frame.
  static QSize windowSize();

  void setSkin(const skory::Skin& skin);
  const skory::Skin& skin() const { return m_skin; }

  // The always-on-top button's look and hint.
  void showOnTop(bool on);
  // Playing or stopped: the button's picture, the status label, the spectrum.
  void showPlaying(bool playing);
  // While on, spectrumFrameDue comes 30 times a second, on the ticks that
  // move the scrolling text.
  void setSpectrumRunning(bool on);
  bool isSpectrumRunning() const { return m_spectrum->isRunning(); }

  static constexpr int SpectrumFramesPerSecond = 30;

  // Draws the spectrum's next frame into a picture and returns the part it
  // changed. Where the window allows, it is called on the window's drawing
  // thread while the spectrum runs, owning whatever it draws with; set it
  // to nothing before that goes away.
  void setSpectrumPainter(AnimatedArea::Painter painter);
  // The next frame into VisImage's picture, shown with the tick's painting.
  void paintSpectrumFrame();
  // Who draws the spectrum's frames.
  const AnimatedArea& spectrumArea() const { return *m_spectrum; }

Q_SIGNALS:
  // Draw the next frame into VisImage's picture and refresh it.
  void spectrumFrameDue();

public:
  // One clock for the scrolling text and the spectrum.
  FrameTick* frameTick;

  TitleBar* titleBar;
  QWidget* client;
  BitmapButton* StartStopSpeedButton;
  QWidget* TloPanel;
  ImageBox* VisImage;
  QLabel* StatusLabel;
  QLabel* HotKeyLabel;
  ImageBox* OrzelekImage;
  QLabel* TerazLabel;
  QLabel* NastepnaLabel;
  QLabel* TerazOpisLabel;
  QLabel* NastepnaOpisLabel;
  Marquee* ScrollingText;
  VolumeSlider* RegulatorTrackBar;

protected:
  void paintEvent(QPaintEvent* event) override;
  // Presses on the body and its passive parts move the window; the button
  // and the slider take their own presses.
  void mousePressEvent(QMouseEvent* event) override;
  // One wheel event anywhere over the window moves the volume by one step.
  void wheelEvent(QWheelEvent* event) override;

private:
  QLabel* label(QWidget* parent, const QRect& place, const QString& text);
  void buildPanel();
  void buildClient();

  skory::Skin m_skin;
  AnimatedArea* m_spectrum;  // VisImage's picture; a child of VisImage
};
