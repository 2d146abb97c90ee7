#pragma once
// The main window's face: the frame with its skinned title bar and the
// 339 x 156 client area with every control at its place. It builds the
// controls and shows what it is told; the window that owns it does the rest.

#include "platform/skory/skin.h"
#include "ui/widgets/windowwatch.h"

#include <QWidget>

#include <functional>
#include <memory>

class BitmapButton;
class DrawingThread;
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
  bool isSpectrumRunning() const { return m_spectrumRunning; }

  static constexpr int SpectrumFramesPerSecond = 30;

  // Draws the spectrum's next frame into a picture and returns the part it
  // changed. Where the window allows, it is called on a drawing thread of
  // its own while the spectrum runs, owning whatever it draws with; set it
  // to nothing before that goes away.
  using SpectrumPainter = std::function<QRect(QImage& picture)>;
  void setSpectrumPainter(SpectrumPainter painter);
  // The next frame into VisImage's picture, shown with the tick's painting.
  void paintSpectrumFrame();
  // Whether the spectrum's frames are drawn on the drawing thread now.
  bool isSpectrumOnThread() const { return m_spectrumOnThread; }
  int spectrumFramesOnThread() const;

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
  bool spectrumThreadWanted();
  void startSpectrumThread();
  void stopSpectrumThread();
  // Soon after the toolkit's painting, from m_watch: moves the frames to or
  // from the thread as they can be drawn, and after the toolkit painted over
  // the picture has the thread put it whole.
  void reconsiderSpectrum();
  // The native window goes: the frames go back to the tick.
  void dropSpectrumThread();

  QLabel* label(QWidget* parent, const QRect& place, const QString& text);
  void buildPanel();
  void buildClient();
  void onTick(qint64 ms);

  skory::Skin m_skin;
  bool m_spectrumRunning = false;
  qint64 m_lastSpectrumFrame = -1;

  SpectrumPainter m_spectrumPainter;
  std::shared_ptr<DrawingThread> m_thread;  // for m_threadWindow; made when first wanted
  quintptr m_threadWindow = 0;
  bool m_spectrumOnThread = false;  // the thread draws the frames; the tick is not held for them
  WindowWatch m_watch;
};
