#include "ui/widgets/mainview.h"

#include "ui/widgets/bitmapbutton.h"
#include "ui/widgets/drawingthread.h"
#include "ui/widgets/frametick.h"
#include "ui/widgets/imagebox.h"
#include "ui/widgets/marquee.h"
#include "ui/widgets/pictures.h"
#include "ui/widgets/titlebar.h"
#include "ui/widgets/titlebutton.h"
#include "ui/widgets/volumeslider.h"

#include "platform/display/directdrawing.h"
#include "platform/skory/windowframe.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>

namespace {

const QColor Silver(192, 192, 192);
const QColor Green(0, 128, 0);
const QColor Red(255, 0, 0);

// Tahoma where it exists, else the nearest narrow sans-serif.
QFont tahoma(int pixelHeight, bool bold = false) {
  QFont font;
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Nimbus Sans"),
                    QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                    QStringLiteral("DejaVu Sans")});
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  return font;
}

void paint(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(role, colour);
  widget->setPalette(palette);
}

}  // namespace

MainView::MainView(QWidget* window)
    : QWidget(window),
      frameTick(new FrameTick(this)),
      m_watch(this, {[this] { return m_spectrumRunning; }, [this] { reconsiderSpectrum(); },
                     [this] { dropSpectrumThread(); }}) {
  const int frame = skory::Skin::FrameWidth;
  setGeometry(QRect(QPoint(0, 0), windowSize()));
  setFont(tahoma(11));
  titleBar = new TitleBar(this);
  titleBar->setGeometry(frame, frame, ClientWidth, skory::Skin::TitleHeight);
  titleBar->setCaption(QStringLiteral("Eterofon"));
  client = new QWidget(this);
  client->setGeometry(frame, frame + skory::Skin::TitleHeight, ClientWidth, ClientHeight);
  client->setAutoFillBackground(true);
  buildClient();
  setSkin(m_skin);
  showOnTop(false);
  m_watch.watch();
  connect(VisImage, &ImageBox::painted, this, [this] { m_watch.queueReconsider(true); });
  // The thread must not outlive what it draws with, whichever way the
  // program ends.
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { setSpectrumPainter({}); });
}

MainView::~MainView() {
  if (m_spectrumOnThread) {
    m_thread->stopFrames();
  }
}

QSize MainView::windowSize() {
  const int frame = skory::Skin::FrameWidth;
  return QSize(ClientWidth + 2 * frame, ClientHeight + skory::Skin::TitleHeight + 2 * frame);
}

QLabel* MainView::label(QWidget* parent, const QRect& place, const QString& text) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);  // the programme row shows the schedule's texts
  label->setText(text);
  label->setGeometry(place);
  label->setFont(tahoma(9));
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  paint(label, QPalette::WindowText, Silver);
  return label;
}

void MainView::buildClient() {
  StartStopSpeedButton = new BitmapButton(client);
  StartStopSpeedButton->setGeometry(294, 110, 40, 40);
  StartStopSpeedButton->setToolTip(QStringLiteral("Włącz/wyłącz radio"));
  StartStopSpeedButton->setImages({pictures::startStop(0), pictures::startStop(1)});
  StartStopSpeedButton->setImageIndex(1);

  TloPanel = new QWidget(client);
  TloPanel->setGeometry(5, 5, 329, 100);
  TloPanel->setAutoFillBackground(true);
  paint(TloPanel, QPalette::Window, Qt::black);
  buildPanel();

  RegulatorTrackBar = new VolumeSlider(client);
  RegulatorTrackBar->setGeometry(10, 118, 275, 28);
}

void MainView::buildPanel() {
  // On a tick the spectrum and the scrolling text paint themselves straight
  // into the window. They are not marked opaque, so where that cannot be
  // done one repaint of the panel shows both; the spectrum's picture is
  // opaque and copied to the window's buffer as it is.
  VisImage = new ImageBox(TloPanel);
  VisImage->setGeometry(10, 10, 308, 26);
  QImage black(308, 26, QImage::Format_RGB32);
  black.fill(Qt::black);
  VisImage->setPicture(black);
  VisImage->setTick(frameTick);
  connect(frameTick, &FrameTick::ticked, this, &MainView::onTick);
  StatusLabel = label(TloPanel, QRect(52, 41, 50, 11), QStringLiteral("Zatrzymany"));
  HotKeyLabel = label(TloPanel, QRect(190, 41, 126, 11), QStringLiteral("Gorący klawisz: Ctrl+Alt+F12"));
  OrzelekImage = new ImageBox(TloPanel);
  OrzelekImage->setGeometry(14, 38, 28, 28);
  OrzelekImage->setPicture(pictures::orzelek().toImage());
  TerazLabel = label(TloPanel, QRect(55, 72, 112, 11), QString());
  NastepnaLabel = label(TloPanel, QRect(208, 72, 113, 11), QString());
  for (QLabel* programme : {TerazLabel, NastepnaLabel}) {
    programme->setCursor(Qt::WhatsThisCursor);
  }
  TerazOpisLabel = label(TloPanel, QRect(15, 72, 36, 11), QStringLiteral(" TERAZ "));
  NastepnaOpisLabel = label(TloPanel, QRect(175, 72, 29, 11), QStringLiteral(" 00:00 "));
  for (auto [caption, background] :
       {std::pair{TerazOpisLabel, Green}, std::pair{NastepnaOpisLabel, QColor(128, 128, 128)}}) {
    caption->setAutoFillBackground(true);
    paint(caption, QPalette::Window, background);
    paint(caption, QPalette::WindowText, Qt::black);
    caption->hide();
  }
  ScrollingText = new Marquee(TloPanel);
  ScrollingText->setGeometry(52, 53, 262, 15);
  ScrollingText->setFont(tahoma(9, true));
  paint(ScrollingText, QPalette::WindowText, Silver);
  paint(ScrollingText, QPalette::Window, Qt::black);
  ScrollingText->setTick(frameTick);
}

void MainView::setSkin(const skory::Skin& skin) {
  m_skin = skin;
  titleBar->setSkin(skin);
  paint(client, QPalette::Window, skin.window);
  RegulatorTrackBar->setBackgroundColour(skin.window);
  update();
}

void MainView::showOnTop(bool on) {
  titleBar->onTopButton()->setSwitchedOn(on);
  titleBar->onTopButton()->setToolTip(on ? QStringLiteral("Zawsze na wierzchu (włączony)")
                                         : QStringLiteral("Zawsze na wierzchu (wyłączony)"));
}

// The button's picture changes only with the state, told by the label's colour.
void MainView::showPlaying(bool playing) {
  const QColor colour = playing ? Green : Red;
  if (StatusLabel->palette().color(QPalette::WindowText) != colour) {
    StartStopSpeedButton->setImageIndex(playing ? 0 : 1);
    paint(StatusLabel, QPalette::WindowText, colour);
  }
  StatusLabel->setText(playing ? QStringLiteral("Odtwarzanie") : QStringLiteral("Zatrzymany"));
  VisImage->setVisible(playing);
  StartStopSpeedButton->update();
}

void MainView::setSpectrumRunning(bool on) {
  if (on == m_spectrumRunning) {
    return;
  }
  m_spectrumRunning = on;
  m_lastSpectrumFrame = -1;
  if (on && spectrumThreadWanted()) {
    startSpectrumThread();
  } else if (on) {
    frameTick->hold(VisImage);
  } else if (m_spectrumOnThread) {
    stopSpectrumThread();
  } else {
    frameTick->release(VisImage);
  }
}

void MainView::setSpectrumPainter(SpectrumPainter painter) {
  if (m_spectrumOnThread) {
    stopSpectrumThread();
    frameTick->hold(VisImage);
  }
  m_spectrumPainter = std::move(painter);
  m_watch.queueReconsider(false);
}

void MainView::paintSpectrumFrame() {
  if (m_spectrumPainter && !m_spectrumOnThread) {
    VisImage->refresh(m_spectrumPainter(VisImage->picture()));
  }
}

int MainView::spectrumFramesOnThread() const {
  return m_thread ? m_thread->framesDrawn() : 0;
}

// The thread draws the picture only where nothing else decides what it
// shows: the window exposed, nothing over the picture, one pixel per pixel.
bool MainView::spectrumThreadWanted() {
  if (!m_spectrumRunning || !m_spectrumPainter || !VisImage->canPaintDirectly()) {
    return false;
  }
  const quintptr id = WindowWatch::drawableWindow(VisImage);
  if (id == 0) {
    return false;
  }
  m_watch.watch();
  if (m_threadWindow != id) {
    if (m_spectrumOnThread) {
      stopSpectrumThread();
      frameTick->hold(VisImage);
    }
    m_thread = DrawingThread::forWindow(id);
    m_threadWindow = id;
  }
  return m_thread != nullptr;
}

// The toolkit's drawing goes first: the whole picture lands after it.
void MainView::startSpectrumThread() {
  platform::syncToolkitDisplay();
  m_thread->showFrames(
      {m_spectrumPainter, VisImage->picture(), VisImage->mapTo(window(), QPoint()), SpectrumFramesPerSecond});
  m_spectrumOnThread = true;
  m_watch.forgetRepaints();
}

// The picture comes back as the thread last drew it, and the toolkit's
// copy of it is brought up to date.
void MainView::stopSpectrumThread() {
  VisImage->setPicture(m_thread->stopFrames());
  m_spectrumOnThread = false;
}

void MainView::reconsiderSpectrum() {
  const bool wanted = spectrumThreadWanted();
  if (m_spectrumOnThread && !wanted) {
    stopSpectrumThread();
    m_lastSpectrumFrame = -1;
    frameTick->hold(VisImage);
  } else if (!m_spectrumOnThread && wanted) {
    frameTick->release(VisImage);
    startSpectrumThread();
  } else if (m_spectrumOnThread && m_watch.repainted()) {
    platform::syncToolkitDisplay();
    m_thread->redrawFrames(VisImage->mapTo(window(), QPoint()));
    m_watch.forgetRepaints();
  }
}

// Nothing may draw into the native window any more.
void MainView::dropSpectrumThread() {
  if (m_spectrumOnThread) {
    stopSpectrumThread();
    frameTick->hold(VisImage);
  }
  m_thread.reset();
  m_threadWindow = 0;
}

// Frame n belongs to the tick at or after n / 30 s: three ticks out of four
// draw one, 30 frames a second on the 40 ticks.
void MainView::onTick(qint64 ms) {
  if (!m_spectrumRunning || m_spectrumOnThread) {
    return;
  }
  const qint64 frame = ms * SpectrumFramesPerSecond / 1000;
  if (frame != m_lastSpectrumFrame) {
    m_lastSpectrumFrame = frame;
    Q_EMIT spectrumFrameDue();
  }
}

void MainView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(m_skin.frame);
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void MainView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    skory::startMove(window());
  }
}

void MainView::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  const int turn = delta.y() != 0 ? delta.y() : delta.x();
  if (turn != 0) {
    RegulatorTrackBar->stepBy(turn < 0 ? -1 : 1);
  }
}
