/*
 * Builds the about window in code, fills it and runs its title effect. The constructor lays out
 * the controls, then reads the version, the launch count and the two text files once, so an open
 * window does not follow later changes. What depends on the caller's text or the window's frame
 * waits for showEvent(), which places the window again, fits the listening time and starts the
 * effect. Page buttons, stacked pages and the title line are kept in step by one click handler,
 * which also selects the first page.
 */
#include "ui/aboutUnit.h"

#include "core/metody.h"
#include "core/parametry.h"
#include "core/settings.h"
#include "platform/system/links.h"
#include "ui/about/textfile.h"
#include "ui/aboutwidgets.h"
#include "ui/widgets/linklabel.h"

#include <QButtonGroup>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int kWidth = 444;
constexpr int kHeight = 410;
// Gap in pixels between the window's outer edge and the right and bottom edges of the usable
// screen area.
constexpr int kScreenMargin = 30;

// The effect's text size, in points.
constexpr int kFontHeight = 22;
constexpr int kFontWidth = 10;

// Tahoma where it exists, else the nearest sans-serif that Linux desktops ship.
QFont tahoma(int points, bool bold = false) {
  QFont font;
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Nimbus Sans"),
                    QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                    QStringLiteral("DejaVu Sans")});
  font.setPointSize(points);
  font.setBold(bold);
  return font;
}

// The label is sized for the text given here. Whoever changes the text later must call
// adjustSize() again, as FormCreate() and fitListeningTime() do, or the longer text is cut off.
QLabel* makeLabel(const QString& text, QWidget* parent, QPoint at, const QFont& font) {
  auto* label = new QLabel(text, parent);  // a caption of our own, never markup
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: black;"));
  label->move(at);
  label->adjustSize();
  return label;
}

// The text of the file or the line that says it is gone.
QString fileTextOr(const QString& path, const QString& missing) {
  return programtext::read(path).value_or(missing);
}

}  // namespace

TInformacjeForma::TInformacjeForma(const QString& program, const QString& key, QWidget* parent)
    : QDialog(parent),
      m_program(program),
      m_key(key) {
  // FormCreate() writes into the widgets that createControls() makes, so this order is fixed.
  createControls();
  FormCreate();
}

TInformacjeForma::~TInformacjeForma() {
  // Repeats what done() does, for a window destroyed without having been closed: no frame may be
  // in progress when the panel goes. Deleting the panel also takes it off its parent's list of
  // children, so Qt does not delete it a second time.
  FxPanel->stopEffect();
  delete FxPanel;  // it refers to m_effect, which goes before the children
}

void TInformacjeForma::createControls() {
  setWindowTitle(QStringLiteral("Eterofon — Informacje"));
  setFixedSize(kWidth, kHeight);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFont(tahoma(8));
  // Modal to the main window only: the tray icon and its menu stay usable,
  // so choosing the menu item again can close this window.
  setWindowModality(Qt::WindowModal);

  // The group's ids are the tags 1 to 3. Being exclusive, it unchecks the previous button when
  // another is checked, and a click on the checked button leaves it checked.
  m_buttons = new QButtonGroup(this);
  m_buttons->setExclusive(true);
  ProgramButton = createButton(1, QStringLiteral("Informacje o programie"), 0, 12);
  HistoriaButton = createButton(2, QStringLiteral("Co nowego?"), 1, 84);
  DokumentacjaButton = createButton(3, QStringLiteral("Dokumentacja"), 2, 156);

  TytulPanel = new QLabel(this);
  TytulPanel->setTextFormat(Qt::PlainText);
  TytulPanel->setGeometry(80, 12, 353, 25);
  TytulPanel->setFont(tahoma(8, true));
  TytulPanel->setAlignment(Qt::AlignCenter);
  TytulPanel->setFrameShape(QFrame::StyledPanel);

  OpcjePageControl = new QStackedWidget(this);
  OpcjePageControl->setGeometry(74, 40, 361, 329);
  // The pages are made without a parent; addWidget() takes ownership of them. The order of the
  // calls sets the indexes 0, 1 and 2, which must match the button tags less one.
  InformacjeTabSheet = new QWidget;
  HistoriaTabSheet = new QWidget;
  DokumentacjaTabSheet = new QWidget;
  OpcjePageControl->addWidget(InformacjeTabSheet);
  OpcjePageControl->addWidget(HistoriaTabSheet);
  OpcjePageControl->addWidget(DokumentacjaTabSheet);
  createAboutPage();
  HistoriaMemo = createMemo(HistoriaTabSheet);
  DokumentacjaMemo = createMemo(DokumentacjaTabSheet);

  ZamknijButton = new QPushButton(QStringLiteral("Zamknij"), this);
  ZamknijButton->setGeometry(358, 376, 75, 25);
  ZamknijButton->setDefault(true);
  ZamknijButton->setCursor(Qt::PointingHandCursor);
  connect(ZamknijButton, &QPushButton::clicked, this, &QDialog::accept);
  // Escape closes with the button's result, whichever control has the focus.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, ZamknijButton, &QPushButton::click);
}

// Besides being the tooltip, `hint` is the page's title: ProgramButtonClick() copies it into
// TytulPanel. `top` grows by 72 for each button, leaving 11 pixels between buttons 61 high.
QToolButton* TInformacjeForma::createButton(int tag, const QString& hint, int image, int top) {
  auto* button = new QToolButton(this);
  button->setGeometry(12, top, 53, 61);
  button->setCheckable(true);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  button->setCursor(Qt::PointingHandCursor);
  button->setToolTip(hint);
  button->setIcon(aboutpictures::pageButton(image));
  button->setIconSize(QSize(32, 32));
  m_buttons->addButton(button, tag);
  // clicked comes from the user's click, not from setChecked(), so the handler can check the
  // button itself without being called again.
  connect(button, &QToolButton::clicked, this, [this, button] { ProgramButtonClick(button); });
  return button;
}

void TInformacjeForma::createAboutPage() {
  QWidget* page = InformacjeTabSheet;
  FxPanel = new RotoZoomPanel(m_effect, page);
  // The effect's picture and texture are made for this size when startEffect() runs, so the
  // geometry has to be set before the window is shown.
  FxPanel->setGeometry(6, 2, 345, 150);

  NazwaLabel = makeLabel(QStringLiteral("Eterofon"), page, {8, 164}, tahoma(8, true));
  OpisLabel = makeLabel(QStringLiteral("Odtwarzacz radia wolnościowego Zefirada"), page, {8, 180}, tahoma(8));
  RadioUrlLabel = new LinkLabel(constants().AdresStronyRadia, page);
  RadioUrlLabel->move(8, 196);
  AutorLabel = makeLabel(QStringLiteral("Autor programu: zespół Eterofonu"), page, {8, 224}, tahoma(8, true));
  AutorUrlLabel = new LinkLabel(constants().AdresStronyProgramu, page);
  AutorUrlLabel->move(8, 240);

  FacebookImage = new QLabel(page);
  FacebookImage->setGeometry(285, 168, 64, 64);
  FacebookImage->setPixmap(aboutpictures::newsPage());
  FacebookImage->setCursor(Qt::PointingHandCursor);
  FacebookImage->setToolTip(QStringLiteral("Najświeższe informacje o programie na Facebooku"));
  // A QLabel has no clicked signal, so eventFilter() watches its mouse events instead.
  FacebookImage->installEventFilter(this);

  // Both captions are only beginnings: FormCreate() appends the launch count to the first, the
  // window's creator the listening time to the second.
  UruchomieniaLabel = makeLabel(QStringLiteral("Uruchomień programu:"), page, {8, 303}, tahoma(7));
  CzasLabel = makeLabel(QStringLiteral("Łączny czas słuchania radia:"), page, {192, 303}, tahoma(7));

  connect(RadioUrlLabel, &LinkLabel::clicked, this, &TInformacjeForma::RadioUrlLabelClick);
  connect(AutorUrlLabel, &LinkLabel::clicked, this, &TInformacjeForma::AutorUrlLabelClick);
}

QPlainTextEdit* TInformacjeForma::createMemo(QWidget* page) {
  auto* memo = new QPlainTextEdit(page);
  memo->setGeometry(3, 0, 350, 313);
  memo->setReadOnly(true);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A scroll bar that is always there keeps the wrapping width the same for short and long texts;
  // lines wrap at the widget's width, so no horizontal bar is needed.
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setFont(tahoma(8));
  memo->setStyleSheet(QStringLiteral("color: black;"));
  return memo;
}

void TInformacjeForma::FormCreate() {
  ProgramButtonClick(ProgramButton);
  placeWindow();
  NazwaLabel->setText(NazwaLabel->text() + QLatin1Char(' ') + WersjaPliku(m_program));
  NazwaLabel->adjustSize();
  UruchomieniaLabel->setText(UruchomieniaLabel->text() + QLatin1Char(' ') +
                             QString::number(settings::read(m_key, settings::IloscUruchomien)));
  UruchomieniaLabel->adjustSize();
  DokumentacjaMemo->setPlainText(
      fileTextOr(programtext::documentationPath(m_program),
                 QStringLiteral("Plik zawierający dokumentację został usunięty.")));
  HistoriaMemo->setPlainText(fileTextOr(programtext::historyPath(m_program),
                                        QStringLiteral("Plik zawierający historię zmian został usunięty.")));
}

// Puts the window in the bottom right corner of the primary screen's usable area. QRect's right()
// and bottom() are the last pixel inside, hence the + 1. For an area of 1920 x 1040 at the origin
// and an outer size of 450 x 440, x is 1919 + 1 - 450 - 30 = 1440 and y is 1039 + 1 - 440 - 30 =
// 570.
void TInformacjeForma::placeWindow() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen)
    return;
  // The outer size: the frame is known once the window has been shown, so
  // showEvent places it again.
  const QRect area = screen->availableGeometry();
  const QSize outer = frameGeometry().size();
  move(area.right() + 1 - outer.width() - kScreenMargin, area.bottom() + 1 - outer.height() - kScreenMargin);
}

void TInformacjeForma::ProgramButtonClick(QToolButton* sender) {
  // Changes nothing after a user's click, but FormCreate() calls this directly and the first
  // button would otherwise stay unchecked.
  sender->setChecked(true);
  const int tag = m_buttons->id(sender);
  // Tag 3 shows index 2, the documentation. Leaving the first page hides FxPanel, which pauses its
  // frames without ending the effect, so coming back resumes it.
  OpcjePageControl->setCurrentIndex(tag - 1);
  TytulPanel->setText(QLatin1Char(' ') + sender->toolTip() + QLatin1Char(' '));
}

void TInformacjeForma::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous events come from the window system, such as a restore after minimising, and must
  // neither move the window nor restart the effect. After done() the effect is no longer running,
  // so showing the same window again starts it afresh.
  if (event->spontaneous() || m_effect.running())
    return;
  placeWindow();
  fitListeningTime();
  FxPanel->startEffect(constants().NazwaProgramu, kFontHeight, kFontWidth);
}

// The caller has appended the listening time: the label takes its full
// width, moved left when a wide font would push it past the page's edge.
void TInformacjeForma::fitListeningTime() {
  constexpr int kRightEdge = 355;
  CzasLabel->adjustSize();
  // A label 150 wide stays at 192, since 355 - 150 = 205 is larger; one 180 wide moves to 175.
  // Starting from the constant and not from the current position keeps repeated shows from
  // drifting.
  CzasLabel->move(std::min(192, kRightEdge - CzasLabel->width()), CzasLabel->y());
}

void TInformacjeForma::done(int result) {
  // The effect stops before QDialog hides the window, so no frame is being drawn while it closes.
  FxPanel->stopEffect();
  QDialog::done(result);
}

bool TInformacjeForma::eventFilter(QObject* watched, QEvent* event) {
  // The event type is tested before the cast, which is valid only for mouse events. Other buttons
  // and events go on to the base class.
  if (watched == FacebookImage && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    FacebookImageClick();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// The three link handlers all go through here, so an address read from the settings meets the same
// scheme check as the built-in ones. They ignore the result.
bool TInformacjeForma::openAddress(const QString& address) {
  return links::open(address, links::WebSchemes);
}

void TInformacjeForma::RadioUrlLabelClick() {
  // Read at each click, so a changed setting takes effect while the window is open.
  openAddress(settings::read(m_key, settings::UrlStrona, constants().AdresStronyRadia));
}

void TInformacjeForma::AutorUrlLabelClick() {
  openAddress(constants().AdresStronyProgramu);
}

void TInformacjeForma::FacebookImageClick() {
  openAddress(constants().AdresFacebook);
}
