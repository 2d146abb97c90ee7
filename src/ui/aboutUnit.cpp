#include "ui/aboutUnit.h"

#include "core/metody.h"
#include "core/parametry.h"
#include "core/settings.h"
#include "platform/system/links.h"
#include "ui/about/textfile.h"
#include "ui/aboutwidgets.h"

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

constexpr int kSzerokosc = 444;
constexpr int kWysokosc = 410;
constexpr int kMarginesEkranu = 30;

// The effect's text size, in points.
constexpr int kWysokoscCzcionki = 22;
constexpr int kSzerokoscCzcionki = 10;

QFont tahoma(int punkty, bool pogrubiona = false) {
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(punkty);
  font.setBold(pogrubiona);
  return font;
}

QLabel* etykieta(const QString& tekst, QWidget* rodzic, QPoint miejsce, const QFont& font) {
  auto* label = new QLabel(tekst, rodzic);  // a caption of our own, never markup
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: black;"));
  label->move(miejsce);
  label->adjustSize();
  return label;
}

// The text of the file or the line that says it is gone.
QString tekstPliku(const QString& sciezka, const QString& brak) {
  return programtext::read(sciezka).value_or(brak);
}

}  // namespace

TInformacjeForma::TInformacjeForma(const QString& program, const QString& klucz, QWidget* parent)
    : QDialog(parent),
      m_program(program),
      m_klucz(klucz) {
  UtworzKontrolki();
  FormCreate();
}

TInformacjeForma::~TInformacjeForma() {
  m_efekt.stop();
  delete FxPanel;  // it refers to m_efekt, which goes before the children
}

void TInformacjeForma::UtworzKontrolki() {
  setWindowTitle(QStringLiteral("Eterofon — Informacje"));
  setFixedSize(kSzerokosc, kWysokosc);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFont(tahoma(8));
  // Modal to the main window only: the tray icon and its menu stay usable,
  // so choosing the menu item again can close this window.
  setWindowModality(Qt::WindowModal);

  m_przyciski = new QButtonGroup(this);
  m_przyciski->setExclusive(true);
  ProgramButton = UtworzPrzycisk(1, QStringLiteral("Informacje o programie"), 0, 12);
  HistoriaButton = UtworzPrzycisk(2, QStringLiteral("Co nowego?"), 1, 84);
  DokumentacjaButton = UtworzPrzycisk(3, QStringLiteral("Dokumentacja"), 2, 156);

  TytulPanel = new QLabel(this);
  TytulPanel->setTextFormat(Qt::PlainText);
  TytulPanel->setGeometry(80, 12, 353, 25);
  TytulPanel->setFont(tahoma(8, true));
  TytulPanel->setAlignment(Qt::AlignCenter);
  TytulPanel->setFrameShape(QFrame::StyledPanel);

  OpcjePageControl = new QStackedWidget(this);
  OpcjePageControl->setGeometry(74, 40, 361, 329);
  InformacjeTabSheet = new QWidget;
  HistoriaTabSheet = new QWidget;
  DokumentacjaTabSheet = new QWidget;
  OpcjePageControl->addWidget(InformacjeTabSheet);
  OpcjePageControl->addWidget(HistoriaTabSheet);
  OpcjePageControl->addWidget(DokumentacjaTabSheet);
  UtworzStroneInformacji();
  HistoriaMemo = UtworzMemo(HistoriaTabSheet);
  DokumentacjaMemo = UtworzMemo(DokumentacjaTabSheet);

  ZamknijButton = new QPushButton(QStringLiteral("Zamknij"), this);
  ZamknijButton->setGeometry(358, 376, 75, 25);
  ZamknijButton->setDefault(true);
  ZamknijButton->setCursor(Qt::PointingHandCursor);
  connect(ZamknijButton, &QPushButton::clicked, this, &QDialog::accept);
  // Escape closes with the button's result, whichever control has the focus.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, ZamknijButton, &QPushButton::click);
}

QToolButton* TInformacjeForma::UtworzPrzycisk(int tag, const QString& podpowiedz, int obrazek, int top) {
  auto* przycisk = new QToolButton(this);
  przycisk->setGeometry(12, top, 53, 61);
  przycisk->setCheckable(true);
  przycisk->setAutoRaise(true);
  przycisk->setFocusPolicy(Qt::NoFocus);
  przycisk->setCursor(Qt::PointingHandCursor);
  przycisk->setToolTip(podpowiedz);
  przycisk->setIcon(aboutpictures::pageButton(obrazek));
  przycisk->setIconSize(QSize(32, 32));
  m_przyciski->addButton(przycisk, tag);
  connect(przycisk, &QToolButton::clicked, this, [this, przycisk] { ProgramButtonClick(przycisk); });
  return przycisk;
}

void TInformacjeForma::UtworzStroneInformacji() {
  QWidget* strona = InformacjeTabSheet;
  FxPanel = new RotoZoomPanel(m_efekt, strona);
  FxPanel->setGeometry(6, 2, 345, 150);

  NazwaLabel = etykieta(QStringLiteral("Eterofon"), strona, {8, 164}, tahoma(8, true));
  OpisLabel =
      etykieta(QStringLiteral("Odtwarzacz radia wolnościowego Zefirada"), strona, {8, 180}, tahoma(8));
  RadioUrlLabel = new LinkLabel(constants().AdresStronyRadia, strona);
  RadioUrlLabel->move(8, 196);
  AutorLabel =
      etykieta(QStringLiteral("Autor programu: zespół Eterofonu"), strona, {8, 224}, tahoma(8, true));
  AutorUrlLabel = new LinkLabel(constants().AdresStronyProgramu, strona);
  AutorUrlLabel->move(8, 240);

  FacebookImage = new QLabel(strona);
  FacebookImage->setGeometry(285, 168, 64, 64);
  FacebookImage->setPixmap(aboutpictures::newsPage());
  FacebookImage->setCursor(Qt::PointingHandCursor);
  FacebookImage->setToolTip(QStringLiteral("Najświeższe informacje o programie na Facebooku"));
  FacebookImage->installEventFilter(this);

  UruchomieniaLabel = etykieta(QStringLiteral("Uruchomień programu:"), strona, {8, 303}, tahoma(7));
  CzasLabel = etykieta(QStringLiteral("Łączny czas słuchania radia:"), strona, {192, 303}, tahoma(7));

  connect(RadioUrlLabel, &LinkLabel::clicked, this, &TInformacjeForma::RadioUrlLabelClick);
  connect(AutorUrlLabel, &LinkLabel::clicked, this, &TInformacjeForma::AutorUrlLabelClick);
}

QPlainTextEdit* TInformacjeForma::UtworzMemo(QWidget* strona) {
  auto* memo = new QPlainTextEdit(strona);
  memo->setGeometry(3, 0, 350, 313);
  memo->setReadOnly(true);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setFont(tahoma(8));
  memo->setStyleSheet(QStringLiteral("color: black;"));
  return memo;
}

void TInformacjeForma::FormCreate() {
  ProgramButtonClick(ProgramButton);
  UmiescOkno();
  NazwaLabel->setText(NazwaLabel->text() + QLatin1Char(' ') + WersjaPliku(m_program));
  NazwaLabel->adjustSize();
  UruchomieniaLabel->setText(UruchomieniaLabel->text() + QLatin1Char(' ') +
                             QString::number(settings::read(m_klucz, settings::IloscUruchomien)));
  UruchomieniaLabel->adjustSize();
  DokumentacjaMemo->setPlainText(
      tekstPliku(programtext::documentationPath(m_program),
                 QStringLiteral("Plik zawierający dokumentację został usunięty.")));
  HistoriaMemo->setPlainText(tekstPliku(programtext::historyPath(m_program),
                                        QStringLiteral("Plik zawierający historię zmian został usunięty.")));
}

void TInformacjeForma::UmiescOkno() {
  const QScreen* ekran = QGuiApplication::primaryScreen();
  if (!ekran)
    return;
  // The outer size: the frame is known once the window has been shown, so
  // showEvent places it again.
  const QRect obszar = ekran->availableGeometry();
  const QSize zewnetrzny = frameGeometry().size();
  move(obszar.right() + 1 - zewnetrzny.width() - kMarginesEkranu,
       obszar.bottom() + 1 - zewnetrzny.height() - kMarginesEkranu);
}

void TInformacjeForma::ProgramButtonClick(QToolButton* sender) {
  sender->setChecked(true);
  const int tag = m_przyciski->id(sender);
  OpcjePageControl->setCurrentIndex(tag - 1);
  TytulPanel->setText(QLatin1Char(' ') + sender->toolTip() + QLatin1Char(' '));
}

void TInformacjeForma::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous() || m_efekt.running())
    return;
  UmiescOkno();
  DopasujCzas();
  m_efekt.start(constants().NazwaProgramu, kWysokoscCzcionki, kSzerokoscCzcionki, FxPanel->size(),
                FxPanel->logicalDpiY());
}

// The caller has appended the listening time: the label takes its full
// width, moved left when a wide font would push it past the page's edge.
void TInformacjeForma::DopasujCzas() {
  constexpr int kPrawaKrawedz = 355;
  CzasLabel->adjustSize();
  CzasLabel->move(std::min(192, kPrawaKrawedz - CzasLabel->width()), CzasLabel->y());
}

void TInformacjeForma::done(int result) {
  m_efekt.stop();
  QDialog::done(result);
}

bool TInformacjeForma::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FacebookImage && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    FacebookImageClick();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

bool TInformacjeForma::OtworzAdres(const QString& adres) {
  return links::open(adres, links::WebSchemes);
}

void TInformacjeForma::RadioUrlLabelClick() {
  OtworzAdres(settings::read(m_klucz, settings::UrlStrona, constants().AdresStronyRadia));
}

void TInformacjeForma::AutorUrlLabelClick() {
  OtworzAdres(constants().AdresStronyProgramu);
}

void TInformacjeForma::FacebookImageClick() {
  OtworzAdres(constants().AdresFacebook);
}
