/*
 * Lays out the main window's controls at fixed pixel positions and turns the state it is told into
 * colours, texts and pictures. The constructor makes the clock first, then the title bar and the
 * client area, and only then applies the skin, which reaches into them. The spectrum and the
 * scrolling text share that clock: a due spectrum frame leaves as spectrumFrameDue, and
 * paintSpectrumFrame has the spectrum's area paint one. Mouse presses and wheel turns that the
 * controls leave alone arrive here, to move the window or the volume.
 */
#include "ui/widgets/mainview.h"

#include "ui/offthread/frametick.h"
#include "ui/widgets/bitmapbutton.h"
#include "ui/widgets/imagebox.h"
#include "ui/widgets/marquee.h"
#include "ui/widgets/pictures.h"
#include "ui/widgets/titlebar.h"
#include "ui/widgets/titlebutton.h"
#include "ui/widgets/volumeslider.h"

#include "platform/skory/windowframe.h"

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
  // The size is in pixels, not points, so the text keeps to the fixed rectangles, such as 9-pixel
  // text in an 11-pixel row, whatever the screen's DPI.
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  return font;
}

// Changes one colour role on a copy of the widget's palette and sets it back, so calls for
// different roles add up: a caption gets its background and its text colour by two calls.
void paint(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(role, colour);
  widget->setPalette(palette);
}

}  // namespace

MainView::MainView(QWidget* window)
    : QWidget(window),
      frameTick(new FrameTick(this)) {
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
}

MainView::~MainView() = default;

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
  // Picture 0 is the square shown while playing, 1 the triangle shown while stopped; the view
  // starts stopped.
  StartStopSpeedButton->setImages({pictures::startStop(0), pictures::startStop(1)});
  StartStopSpeedButton->setImageIndex(1);

  TloPanel = new QWidget(client);
  // The panel leaves 5 pixels on either side of the 339-pixel client area; its right edge, 5 + 329
  // = 334, is also the button's, 294 + 40.
  TloPanel->setGeometry(5, 5, 329, 100);
  TloPanel->setAutoFillBackground(true);
  paint(TloPanel, QPalette::Window, Qt::black);
  buildPanel();

  RegulatorTrackBar = new VolumeSlider(client);
  RegulatorTrackBar->setGeometry(10, 118, 275, 28);
}

void MainView::buildPanel() {
  // Neither the spectrum nor the scrolling text is marked opaque, so where
  // the tick steps them one repaint of the panel shows both; the spectrum's
  // picture is opaque and copied to the window's buffer as it is.
  VisImage = new ImageBox(TloPanel);
  VisImage->setGeometry(10, 10, 308, 26);
  // The image has the control's exact size, so ImageBox's resizeEvent keeps it and its opaque
  // RGB32 format instead of copying it into one with transparency.
  QImage black(308, 26, QImage::Format_RGB32);
  black.fill(Qt::black);
  VisImage->setPicture(black);
  VisImage->setTick(frameTick);
  m_spectrum = new AnimatedArea(VisImage, frameTick);
  // The area gets the address of ImageBox's own member, which stays the same when setPicture or a
  // resize puts another image there.
  m_spectrum->setFrames(&VisImage->picture(), SpectrumFramesPerSecond);
  connect(m_spectrum, &AnimatedArea::frameDue, this, &MainView::spectrumFrameDue);
  connect(VisImage, &ImageBox::painted, m_spectrum, &AnimatedArea::toolkitPainted);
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
  // paintEvent takes the border's colour from here, so the update() below is needed to redraw it.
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
  // A new label is Silver, neither Green nor Red, so the first call sets the picture and the
  // colour. Any other colour put on StatusLabel would be taken for a change of state.
  if (StatusLabel->palette().color(QPalette::WindowText) != colour) {
    StartStopSpeedButton->setImageIndex(playing ? 0 : 1);
    paint(StatusLabel, QPalette::WindowText, colour);
  }
  StatusLabel->setText(playing ? QStringLiteral("Odtwarzanie") : QStringLiteral("Zatrzymany"));
  VisImage->setVisible(playing);
  StartStopSpeedButton->update();
}

void MainView::setSpectrumRunning(bool on) {
  m_spectrum->setRunning(on);
}

void MainView::setSpectrumPainter(AnimatedArea::Painter painter) {
  m_spectrum->setPainter(std::move(painter));
}

void MainView::paintSpectrumFrame() {
  m_spectrum->paintFrame();
}

void MainView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(m_skin.frame);
  // A one-pixel pen draws a rectangle one pixel wider and taller than its size; without the
  // adjustment the right and bottom lines would fall outside the widget.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void MainView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    skory::startMove(window());
  }
}

void MainView::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  // The vertical turn wins, and the horizontal one counts only without it. Just the sign is used:
  // (0, -240) gives one step of -1, (120, 0) one step of 1, and (0, 0) none.
  const int turn = delta.y() != 0 ? delta.y() : delta.x();
  if (turn != 0) {
    RegulatorTrackBar->stepBy(turn < 0 ? -1 : 1);
  }
}
