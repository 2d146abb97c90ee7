#include "ui/settingUnit.h"

#include "core/metody.h"
#include "core/settings.h"
#include "platform/autostart/desktopentry.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

constexpr int kSzerokosc = 547;
constexpr int kWysokosc = 267;
constexpr int kOdstepOdKrawedzi = 30;
constexpr int kKoloryMs = 500;
const QString kDomyslnaSkora = QStringLiteral("(domyślna)");

// The state indices of the tree's nodes, which select the pages.
enum Strona {
  StronaOgolne = 1,
  StronaAktualizacje = 2,
  StronaNarzedzia = 4,
  StronaRss = 5,
  StronaPowiadomienia = 6,
  StronaUruchamianie = 7,
  StronaKolorystyka = 8,
  StronaZaawansowane = 9,
  InfoProgram = 100,
  InfoDodatki = 101,
  InfoUslugi = 102,
};

QString infoText(int stan) {
  switch (stan) {
  case InfoProgram:
    return QStringLiteral("Podstawowe ustawienia umożliwiające dostosowanie działania programu");
  case InfoDodatki:
    return QStringLiteral("Zbiór dodatkowych narzędzi, które uproszczą wykonywanie najczęstszych czynności");
  case InfoUslugi:
    return QStringLiteral("Usługi działają w tle i powiadomiąją o różnych ważnych wydarzeniach");
  default:
    return {};
  }
}

// Tahoma where it exists, else the nearest sans-serif that Linux desktops
// ship; never an error.
QFont tahoma(int points) {
  QFont font;
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Nimbus Sans"),
                    QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                    QStringLiteral("DejaVu Sans")});
  font.setPointSize(points);
  return font;
}

QLabel* smallLabel(const QString& tekst, QWidget* parent) {
  auto* label = new QLabel(tekst, parent);
  label->setWordWrap(true);
  label->setFont(tahoma(7));
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

QVBoxLayout* pageLayout(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(4);
  return layout;
}

// The slider paints no background of its own, so it always shows the
// window's: the skin's window colour when the skin colours the window, the
// light dialog colour when it does not.
QSlider* slider(int maksimum, QWidget* parent) {
  auto* suwak = new QSlider(Qt::Horizontal, parent);
  suwak->setRange(0, maksimum);
  suwak->setPageStep(1);
  suwak->setTickPosition(QSlider::TicksBelow);
  return suwak;
}

// A read-only path field with its "..." button.
QHBoxLayout* pathRow(QLineEdit*& pole, QPushButton*& przycisk, QWidget* parent) {
  pole = new QLineEdit(parent);
  pole->setReadOnly(true);
  przycisk = new QPushButton(QStringLiteral("..."), parent);
  przycisk->setAutoDefault(false);
  przycisk->setFixedWidth(28);
  auto* row = new QHBoxLayout;
  row->addWidget(pole);
  row->addWidget(przycisk);
  return row;
}

int flag(const QCheckBox* box) {
  return box->isChecked() ? 1 : 0;
}

}  // namespace

TUstawieniaForma::TUstawieniaForma(OtoczenieUstawien otoczenie, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_otoczenie(std::move(otoczenie)) {
  setWindowTitle(QStringLiteral("Eterofon — Ustawienia"));
  setFixedSize(kSzerokosc, kWysokosc);
  setFont(tahoma(8));
  buildTree();
  buildPages();

  OkButton = new QPushButton(QStringLiteral("OK"), this);
  OkButton->setGeometry(kSzerokosc - 8 - 2 * 75 - 6, kWysokosc - 8 - 25, 75, 25);
  OkButton->setDefault(true);
  AnulujButton = new QPushButton(QStringLiteral("Anuluj"), this);
  AnulujButton->setGeometry(kSzerokosc - 8 - 75, kWysokosc - 8 - 25, 75, 25);
  AnulujButton->setAutoDefault(false);
  connect(OkButton, &QPushButton::clicked, this, &TUstawieniaForma::OkButtonClick);
  connect(AnulujButton, &QPushButton::clicked, this, &QDialog::reject);

  // While a skin's style sheet is in force Qt passes no window font down to
  // the controls: each control without a font of its own gets it here.
  for (QWidget* control : findChildren<QWidget*>()) {
    if (!control->testAttribute(Qt::WA_SetFont))
      control->setFont(font());
  }

  FormCreate();

  KoloryTimer.setInterval(kKoloryMs);
  connect(&KoloryTimer, &QTimer::timeout, this, &TUstawieniaForma::KoloryTimerTimer);
  KoloryTimer.start();
}

TUstawieniaForma::~TUstawieniaForma() = default;

// ---- Building ----

void TUstawieniaForma::buildTree() {
  TreeView = new QTreeWidget(this);
  TreeView->setGeometry(8, 15, 153, 210);
  TreeView->setHeaderHidden(true);
  TreeView->setRootIsDecorated(false);
  TreeView->setItemsExpandable(false);
  TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeView->setSelectionBehavior(QAbstractItemView::SelectRows);
  TreeView->setMouseTracking(true);
  TreeView->setIndentation(12);
  const auto wezel = [](auto* rodzic, const QString& tekst, int stan) {
    auto* item = new QTreeWidgetItem(rodzic, {tekst});
    item->setData(0, Qt::UserRole, stan);
    return item;
  };
  QTreeWidgetItem* program = wezel(TreeView, QStringLiteral("Program"), InfoProgram);
  wezel(program, QStringLiteral("Ogólne"), StronaOgolne);
  wezel(program, QStringLiteral("Uruchamianie"), StronaUruchamianie);
  wezel(program, QStringLiteral("Aktualizacje"), StronaAktualizacje);
  wezel(program, QStringLiteral("Skóra"), StronaKolorystyka);
  wezel(program, QStringLiteral("Zaawansowane"), StronaZaawansowane);
  QTreeWidgetItem* dodatki = wezel(TreeView, QStringLiteral("Dodatki"), InfoDodatki);
  wezel(dodatki, QStringLiteral("Zapis statusów"), StronaNarzedzia);
  QTreeWidgetItem* uslugi = wezel(TreeView, QStringLiteral("Usługi"), InfoUslugi);
  wezel(uslugi, QStringLiteral("RSS"), StronaRss);
  wezel(uslugi, QStringLiteral("Audycje \"Na Żywo\""), StronaPowiadomienia);
  connect(TreeView, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* wezel) { TreeViewChange(wezel); });
}

void TUstawieniaForma::buildPages() {
  TytulPanel = new QLabel(this);
  TytulPanel->setGeometry(168, 16, 369, 25);
  TytulPanel->setFrameShape(QFrame::StyledPanel);
  QFont bold = tahoma(8);
  bold.setBold(true);
  TytulPanel->setFont(bold);

  PageControl = new QStackedWidget(this);
  PageControl->setGeometry(168, 48, 361, 177);
  PageControl->addWidget(buildInfoPage());
  PageControl->addWidget(buildOgolnePage());
  PageControl->addWidget(buildUruchamianiePage());
  PageControl->addWidget(buildAktualizacjePage());
  PageControl->addWidget(buildKolorystykaPage());
  PageControl->addWidget(buildZaawansowanePage());
  PageControl->addWidget(buildNarzedziaPage());
  PageControl->addWidget(buildRssPage());
  PageControl->addWidget(buildPowiadomieniaPage());
}

QWidget* TUstawieniaForma::buildInfoPage() {
  InfoTabSheet = new QWidget;
  InfoLabel = new QLabel(InfoTabSheet);
  InfoLabel->setGeometry(24, 56, 321, 81);
  InfoLabel->setAlignment(Qt::AlignCenter);
  InfoLabel->setWordWrap(true);
  QFont bold = tahoma(8);
  bold.setBold(true);
  InfoLabel->setFont(bold);
  return InfoTabSheet;
}

QWidget* TUstawieniaForma::buildOgolnePage() {
  OgolneTabSheet = new QWidget;
  QVBoxLayout* layout = pageLayout(OgolneTabSheet);
  ZasobnikCheckBox = new QCheckBox(QStringLiteral("Pokazuj informacje w &zasobniku"), OgolneTabSheet);
  ZasobnikLabel =
      smallLabel(QStringLiteral("Włączenie tej opcji spowoduje wyświetlanie informacji o audycji w "
                                "postaci dymku obok ikony w zasobniku systemowym. Informacje o "
                                "błędach wyświetlane są niezależnie od ustawień."),
                 OgolneTabSheet);
  ZapamietujPozycjeCheckBox =
      new QCheckBox(QStringLiteral("Zapamiętuj pozycję &okna głównego"), OgolneTabSheet);
  ZapamietujPozycjeLabel =
      smallLabel(QStringLiteral("Wyłącz jeśli okno nie jest widoczne po zmianie rozdzielczości na mniejszą."),
                 OgolneTabSheet);
  layout->addWidget(ZasobnikCheckBox);
  layout->addWidget(ZasobnikLabel);
  layout->addSpacing(6);
  layout->addWidget(ZapamietujPozycjeCheckBox);
  layout->addWidget(ZapamietujPozycjeLabel);
  layout->addStretch();
  return OgolneTabSheet;
}

QWidget* TUstawieniaForma::buildUruchamianiePage() {
  UruchamianieTabSheet = new QWidget;
  QVBoxLayout* layout = pageLayout(UruchamianieTabSheet);
  UruchamiajCheckBox =
      new QCheckBox(QStringLiteral("&Uruchamiaj odtwarzacz razem z systemem"), UruchamianieTabSheet);
  UruchamiajLabel = smallLabel(
      QStringLiteral(
          "UWAGA: zmiana wymaga uprawnień Administratora. Osobny proces poprosi o podniesienie "
          "uprawnień w razie potrzeby. Jeśli pomimo tego nie uda się zmienić opcji sprawdź czy "
          "zainstalowany program antywirusowy (np. Comodo Defense+) nie blokuje działania programu."),
      UruchamianieTabSheet);
  OdtwarzajCheckBox = new QCheckBox(QStringLiteral("&Odtwarzaj po uruchomieniu"), UruchamianieTabSheet);
  OdtwarzajLabel =
      smallLabel(QStringLiteral("Działa wyłącznie, gdy program uruchamiany jest razem z systemem."),
                 UruchamianieTabSheet);
  layout->addWidget(UruchamiajCheckBox);
  layout->addWidget(UruchamiajLabel);
  layout->addSpacing(6);
  layout->addWidget(OdtwarzajCheckBox);
  layout->addWidget(OdtwarzajLabel);
  layout->addStretch();
  connect(UruchamiajCheckBox, &QCheckBox::toggled, this, &TUstawieniaForma::UruchamiajCheckBoxClick);
  return UruchamianieTabSheet;
}

QWidget* TUstawieniaForma::buildAktualizacjePage() {
  AktualizacjeTabSheet = new QWidget;
  QVBoxLayout* layout = pageLayout(AktualizacjeTabSheet);
  AktualizacjeCheckBox =
      new QCheckBox(QStringLiteral("&Sprawdzaj aktualizacje programu"), AktualizacjeTabSheet);
  AktualizacjaLabel =
      smallLabel(QStringLiteral("Program sam sprawdzi czy pojawiła się już nowa wersja i w razie "
                                "konieczności dokona aktualizacji. "),
                 AktualizacjeTabSheet);
  layout->addWidget(AktualizacjeCheckBox);
  layout->addWidget(AktualizacjaLabel);
  layout->addStretch();
  return AktualizacjeTabSheet;
}

QWidget* TUstawieniaForma::buildKolorystykaPage() {
  KolorystykaTabSheet = new QWidget;
  auto* layout = new QGridLayout(KolorystykaTabSheet);
  layout->setContentsMargins(8, 8, 8, 8);
  SkoraListBox = new QListWidget(KolorystykaTabSheet);
  HueTrackBar = slider(100, KolorystykaTabSheet);
  HueTrackBar->setTickInterval(10);
  SaturationTrackBar = slider(100, KolorystykaTabSheet);
  SaturationTrackBar->setTickInterval(10);
  auto* hueLabel = new QLabel(QStringLiteral("&Odcień:"), KolorystykaTabSheet);
  hueLabel->setBuddy(HueTrackBar);
  auto* saturationLabel = new QLabel(QStringLiteral("&Nasycenie:"), KolorystykaTabSheet);
  saturationLabel->setBuddy(SaturationTrackBar);
  layout->addWidget(SkoraListBox, 0, 0, 5, 1);
  layout->addWidget(hueLabel, 0, 1);
  layout->addWidget(HueTrackBar, 1, 1);
  layout->addWidget(saturationLabel, 2, 1);
  layout->addWidget(SaturationTrackBar, 3, 1);
  layout->setRowStretch(4, 1);
  layout->setColumnStretch(0, 1);
  layout->setColumnStretch(1, 1);
  connect(SkoraListBox, &QListWidget::itemSelectionChanged, this, &TUstawieniaForma::SkoraListBoxClick);
  return KolorystykaTabSheet;
}

QWidget* TUstawieniaForma::buildZaawansowanePage() {
  ZaawansowaneTabSheet = new QWidget;
  QVBoxLayout* layout = pageLayout(ZaawansowaneTabSheet);
  auto* label = new QLabel(QStringLiteral("&Bufor odczytu [ms]:"), ZaawansowaneTabSheet);
  BuforEdit = new QLineEdit(ZaawansowaneTabSheet);
  BuforEdit->setMaximumWidth(120);
  label->setBuddy(BuforEdit);
  sLabel1 =
      smallLabel(QStringLiteral("Domyślnie: 5000 ms. Ustaw większą wartość jeśli odtwarzacz zbyt często "
                                "przerywa podczas odtwarzania."),
                 ZaawansowaneTabSheet);
  layout->addWidget(label);
  layout->addWidget(BuforEdit);
  layout->addWidget(sLabel1);
  layout->addStretch();
  return ZaawansowaneTabSheet;
}

QWidget* TUstawieniaForma::buildNarzedziaPage() {
  NarzedziaTabSheet = new QWidget;
  QVBoxLayout* layout = pageLayout(NarzedziaTabSheet);
  StatusyCheckBox = new QCheckBox(QStringLiteral("&Zapisuj statusy opisowe do pliku"), NarzedziaTabSheet);
  StatusyLabel =
      smallLabel(QStringLiteral("Włączenie tej opcji spowoduje zapisywanie statusów opisowych audycji "
                                "do wybranego pliku. Wraz z opisem zapisana zostanie data oraz godzina."),
                 NarzedziaTabSheet);
  StatusySciezkaLabel = new QLabel(QStringLiteral("Zapisuj &do pliku:"), NarzedziaTabSheet);
  QHBoxLayout* row = pathRow(StatusyEdit, StatusyButton, NarzedziaTabSheet);
  StatusySciezkaLabel->setBuddy(StatusyButton);
  layout->addWidget(StatusyCheckBox);
  layout->addWidget(StatusyLabel);
  layout->addSpacing(6);
  layout->addWidget(StatusySciezkaLabel);
  layout->addLayout(row);
  layout->addStretch();
  connect(StatusyCheckBox, &QCheckBox::toggled, this, &TUstawieniaForma::StatusyCheckBoxClick);
  connect(StatusyButton, &QPushButton::clicked, this, &TUstawieniaForma::StatusyButtonClick);
  return NarzedziaTabSheet;
}

QWidget* TUstawieniaForma::buildRssPage() {
  RssTabSheet = new QWidget;
  QVBoxLayout* layout = pageLayout(RssTabSheet);
  RssCheckBox = new QCheckBox(QStringLiteral("Sprawdzaj aktualizacje &RSS"), RssTabSheet);
  CzasAktualizacjiLabel = new QLabel(QStringLiteral("Czas aktualizacji"), RssTabSheet);
  RssTrackBar = slider(10, RssTabSheet);
  RssDzwiekCheckBox = new QCheckBox(QStringLiteral("Powiadmiaj za pomocą &dźwięku"), RssTabSheet);
  RssDzwiekPlikLabel = new QLabel(QStringLiteral("&Odtwórz plik:"), RssTabSheet);
  QHBoxLayout* row = pathRow(RssDzwiekPlikEdit, RssDzwiekPlikBitBtn, RssTabSheet);
  RssDzwiekPlikLabel->setBuddy(RssDzwiekPlikBitBtn);
  layout->addWidget(RssCheckBox);
  layout->addWidget(CzasAktualizacjiLabel);
  layout->addWidget(RssTrackBar);
  layout->addWidget(RssDzwiekCheckBox);
  layout->addWidget(RssDzwiekPlikLabel);
  layout->addLayout(row);
  layout->addStretch();
  connect(RssCheckBox, &QCheckBox::toggled, this, &TUstawieniaForma::RssCheckBoxClick);
  connect(RssDzwiekCheckBox, &QCheckBox::toggled, this, &TUstawieniaForma::RssDzwiekCheckBoxClick);
  connect(RssTrackBar, &QSlider::valueChanged, this, &TUstawieniaForma::RssTrackBarChange);
  connect(RssDzwiekPlikBitBtn, &QPushButton::clicked, this, [this] { DzwiekPlikClick(RssDzwiekPlikEdit); });
  return RssTabSheet;
}

QWidget* TUstawieniaForma::buildPowiadomieniaPage() {
  PowiadomieniaTabSheet = new QWidget;
  QVBoxLayout* layout = pageLayout(PowiadomieniaTabSheet);
  PowiadomieniaLiveCheckBox =
      new QCheckBox(QStringLiteral("Przypominaj o audycji \"&Na Żywo\""), PowiadomieniaTabSheet);
  PowiadomieniaLiveCzasLabel = new QLabel(QStringLiteral("Czas powiadomienia"), PowiadomieniaTabSheet);
  PowiadomieniaLiveCzasLabel->setWordWrap(true);
  PowiadomieniaLiveTrackBar = slider(9, PowiadomieniaTabSheet);
  PowiadomieniaLiveDzwiekCheckBox =
      new QCheckBox(QStringLiteral("Powiadmiaj za pomocą &dźwięku"), PowiadomieniaTabSheet);
  PowiadomieniaLivePlikLabel = new QLabel(QStringLiteral("&Odtwórz plik:"), PowiadomieniaTabSheet);
  QHBoxLayout* row = pathRow(PowiadomieniaLivePlikEdit, PowiadomieniaLivePlikBitBtn, PowiadomieniaTabSheet);
  PowiadomieniaLivePlikLabel->setBuddy(PowiadomieniaLivePlikBitBtn);
  layout->addWidget(PowiadomieniaLiveCheckBox);
  layout->addWidget(PowiadomieniaLiveCzasLabel);
  layout->addWidget(PowiadomieniaLiveTrackBar);
  layout->addWidget(PowiadomieniaLiveDzwiekCheckBox);
  layout->addWidget(PowiadomieniaLivePlikLabel);
  layout->addLayout(row);
  layout->addStretch();
  connect(PowiadomieniaLiveCheckBox, &QCheckBox::toggled, this,
          &TUstawieniaForma::PowiadomieniaLiveCheckBoxClick);
  connect(PowiadomieniaLiveDzwiekCheckBox, &QCheckBox::toggled, this,
          &TUstawieniaForma::PowiadomieniaLiveDzwiekCheckBoxClick);
  connect(PowiadomieniaLiveTrackBar, &QSlider::valueChanged, this,
          &TUstawieniaForma::PowiadomieniaLiveTrackBarChange);
  connect(PowiadomieniaLivePlikBitBtn, &QPushButton::clicked, this,
          [this] { DzwiekPlikClick(PowiadomieniaLivePlikEdit); });
  return PowiadomieniaTabSheet;
}

// ---- Opening ----

void TUstawieniaForma::FormCreate() {
  const QString& klucz = m_otoczenie.klucz;
  PageControl->setCurrentWidget(InfoTabSheet);
  placeWindow();

  // The file fields, their labels and buttons and the play-at-start box
  // start disabled; the click events below enable what their box allows.
  for (QWidget* w : std::initializer_list<QWidget*>{
           RssDzwiekPlikEdit, RssDzwiekPlikBitBtn, RssDzwiekPlikLabel, PowiadomieniaLivePlikEdit,
           PowiadomieniaLivePlikBitBtn, PowiadomieniaLivePlikLabel, StatusyEdit, StatusyButton,
           StatusySciezkaLabel, StatusyLabel, OdtwarzajCheckBox, OdtwarzajLabel})
    w->setEnabled(false);

  ZasobnikCheckBox->setChecked(settings::read(klucz, settings::PokazujDymki) == 1);
  ZapamietujPozycjeCheckBox->setChecked(settings::read(klucz, settings::ZapamietujPozycje) == 1);

  m_autostartNaPoczatku =
      autostart::entryRuns(m_otoczenie.nazwaProgramu, {m_otoczenie.plikProgramu, QStringLiteral("/s")});
  UruchamiajCheckBox->setChecked(m_autostartNaPoczatku);
  OdtwarzajCheckBox->setChecked(m_autostartNaPoczatku &&
                                settings::read(klucz, settings::OdtwarzajPrzyUruchamianiu) == 1);
  UruchamiajCheckBoxClick();

  RssTrackBar->setValue(pozycjaRss(settings::read(klucz, settings::CzasAktualizacjiRss)));
  RssTrackBarChange();
  RssCheckBox->setChecked(settings::read(klucz, settings::AktualizacjaRss) != 0);
  RssDzwiekCheckBox->setChecked(settings::read(klucz, settings::DzwiekRss) == 1);
  RssCheckBoxClick();
  RssDzwiekCheckBoxClick();
  RssDzwiekPlikEdit->setText(settings::read(klucz, settings::DzwiekRssPlik, SciezkaDzwieku(1)));

  PowiadomieniaLiveTrackBar->setValue(pozycjaNaZywo(settings::read(klucz, settings::CzasPowiadomienNaZywo)));
  PowiadomieniaLiveTrackBarChange();
  PowiadomieniaLiveCheckBox->setChecked(settings::read(klucz, settings::PowiadomieniaNaZywo) != 0);
  PowiadomieniaLiveDzwiekCheckBox->setChecked(settings::read(klucz, settings::DzwiekNaZywo) == 1);
  PowiadomieniaLiveCheckBoxClick();
  PowiadomieniaLiveDzwiekCheckBoxClick();
  PowiadomieniaLivePlikEdit->setText(settings::read(klucz, settings::DzwiekNaZywoPlik, SciezkaDzwieku(2)));

  AktualizacjeCheckBox->setChecked(settings::read(klucz, settings::SprawdzajAktualizacje) == 1);
  StatusyCheckBox->setChecked(settings::read(klucz, settings::ZapisujStatusy) == 1);
  StatusyCheckBoxClick();
  StatusyEdit->setText(settings::read(klucz, settings::StatusyPlik, domyslnyPlikStatusow()));

  // The program already shows the stored skin: the preview starts from it.
  m_podgladNazwa = settings::read(klucz, settings::Skora);
  m_podgladOdcien = settings::read(klucz, settings::SkoraOdcien);
  m_podgladNasycenie = settings::read(klucz, settings::SkoraNasycenie);
  HueTrackBar->setValue(m_podgladOdcien);
  SaturationTrackBar->setValue(m_podgladNasycenie);
  QStringList skory;
  ListaKatalogow(DodajUkosnik(m_otoczenie.folderSkor), skory);
  {
    const QSignalBlocker blocker(SkoraListBox);
    SkoraListBox->addItem(kDomyslnaSkora);
    SkoraListBox->addItems(skory);
    const QList<QListWidgetItem*> found = SkoraListBox->findItems(m_podgladNazwa, Qt::MatchExactly);
    SkoraListBox->setCurrentItem(found.isEmpty() ? SkoraListBox->item(0) : found.first());
  }
  previewSkin(m_podgladNazwa, m_podgladOdcien, m_podgladNasycenie);

  m_buforNaPoczatku = QString::number(settings::read(klucz, settings::BuforOdczytu));
  BuforEdit->setText(m_buforNaPoczatku);

  TreeView->expandAll();
  int zakladka = settings::read(klucz, settings::UstawieniaZakladka);
  QTreeWidgetItemIterator it(TreeView);
  QTreeWidgetItem* wybrany = *it;
  for (int i = 0; *it; ++it, ++i) {
    if (i == zakladka)
      wybrany = *it;
  }
  TreeView->setCurrentItem(wybrany);
}

void TUstawieniaForma::placeWindow() {
  const QScreen* ekran = QGuiApplication::primaryScreen();
  if (ekran == nullptr)
    return;
  const QRect obszar = ekran->availableGeometry();
  const QSize rozmiar = frameGeometry().size();
  move(obszar.right() + 1 - kOdstepOdKrawedzi - rozmiar.width(),
       obszar.bottom() + 1 - kOdstepOdKrawedzi - rozmiar.height());
}

QString TUstawieniaForma::domyslnyPlikStatusow() const {
  return DodajUkosnik(KatalogSpecjalny(5)) + QFileInfo(m_otoczenie.plikProgramu).completeBaseName() +
         QStringLiteral("_statusy.txt");
}

// ---- Events ----

void TUstawieniaForma::TreeViewChange(QTreeWidgetItem* wezel) {
  if (wezel == nullptr)
    return;
  const int stan = wezel->data(0, Qt::UserRole).toInt();
  QWidget* strona = nullptr;
  switch (stan) {
  case StronaOgolne:
    strona = OgolneTabSheet;
    break;
  case StronaUruchamianie:
    strona = UruchamianieTabSheet;
    break;
  case StronaAktualizacje:
    strona = AktualizacjeTabSheet;
    break;
  case StronaKolorystyka:
    strona = KolorystykaTabSheet;
    break;
  case StronaZaawansowane:
    strona = ZaawansowaneTabSheet;
    break;
  case StronaNarzedzia:
    strona = NarzedziaTabSheet;
    break;
  case StronaRss:
    strona = RssTabSheet;
    break;
  case StronaPowiadomienia:
    strona = PowiadomieniaTabSheet;
    break;
  default:
    InfoLabel->setText(infoText(stan));
    strona = InfoTabSheet;
  }
  PageControl->setCurrentWidget(strona);
  TytulPanel->setText(QLatin1Char(' ') + wezel->text(0) + QLatin1Char(' '));
}

void TUstawieniaForma::UruchamiajCheckBoxClick() {
  const bool on = UruchamiajCheckBox->isChecked();
  OdtwarzajCheckBox->setEnabled(on);
  OdtwarzajLabel->setEnabled(on);
}

void TUstawieniaForma::RssCheckBoxClick() {
  const bool on = RssCheckBox->isChecked();
  RssTrackBar->setEnabled(on);
  CzasAktualizacjiLabel->setEnabled(on);
  RssDzwiekCheckBox->setEnabled(on);
}

void TUstawieniaForma::RssDzwiekCheckBoxClick() {
  const bool on = RssDzwiekCheckBox->isChecked();
  RssDzwiekPlikEdit->setEnabled(on);
  RssDzwiekPlikBitBtn->setEnabled(on);
  RssDzwiekPlikLabel->setEnabled(on);
}

void TUstawieniaForma::PowiadomieniaLiveCheckBoxClick() {
  const bool on = PowiadomieniaLiveCheckBox->isChecked();
  PowiadomieniaLiveTrackBar->setEnabled(on);
  PowiadomieniaLiveCzasLabel->setEnabled(on);
  PowiadomieniaLiveDzwiekCheckBox->setEnabled(on);
}

void TUstawieniaForma::PowiadomieniaLiveDzwiekCheckBoxClick() {
  const bool on = PowiadomieniaLiveDzwiekCheckBox->isChecked();
  PowiadomieniaLivePlikEdit->setEnabled(on);
  PowiadomieniaLivePlikBitBtn->setEnabled(on);
  PowiadomieniaLivePlikLabel->setEnabled(on);
}

void TUstawieniaForma::StatusyCheckBoxClick() {
  const bool on = StatusyCheckBox->isChecked();
  StatusyLabel->setEnabled(on);
  StatusySciezkaLabel->setEnabled(on);
  StatusyEdit->setEnabled(on);
  StatusyButton->setEnabled(on);
}

void TUstawieniaForma::RssTrackBarChange() {
  CzasAktualizacjiLabel->setText(opisRss(RssTrackBar->value()));
}

void TUstawieniaForma::PowiadomieniaLiveTrackBarChange() {
  PowiadomieniaLiveCzasLabel->setText(opisNaZywo(PowiadomieniaLiveTrackBar->value()));
}

void TUstawieniaForma::DzwiekPlikClick(QLineEdit* pole) {
  const QFileInfo obecny(pole->text());
  QFileDialog dialog(
      this, QStringLiteral("Wskaż plik, który zostanie odtworzony podczas wyświetlania powiadomienia"),
      obecny.absolutePath(), QStringLiteral("Pliki muzyczne (*.mp3 *.wav)"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.selectFile(obecny.fileName());
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    pole->setText(dialog.selectedFiles().first());
}

void TUstawieniaForma::StatusyButtonClick() {
  QFileDialog dialog(this, QStringLiteral("Wybierz plik, do którego zapisywane będą statusy opisowe"),
                     QFileInfo(StatusyEdit->text()).absolutePath(),
                     QStringLiteral("Pliki tekstowe (*.txt);;Wszystkie pliki (*)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::ReadOnly, false);
  dialog.setFilter(dialog.filter() | QDir::Hidden);
  dialog.setSizeGripEnabled(true);
  dialog.selectFile(QFileInfo(m_otoczenie.plikProgramu).completeBaseName() + QStringLiteral("_statusy.txt"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return;
  const QString plik = dialog.selectedFiles().first();
  // Only a file in an existing folder is taken.
  if (!plik.isEmpty() && QFileInfo(plik).absoluteDir().exists())
    StatusyEdit->setText(plik);
}

// ---- The skin preview ----

QString TUstawieniaForma::wybranaSkora() const {
  const QListWidgetItem* wiersz = SkoraListBox->currentItem();
  if (wiersz == nullptr || SkoraListBox->row(wiersz) == 0)
    return {};
  return wiersz->text();
}

void TUstawieniaForma::SkoraListBoxClick() {
  if (SkoraListBox->selectedItems().isEmpty())
    return;
  previewSkin(wybranaSkora(), m_podgladOdcien, m_podgladNasycenie);
}

void TUstawieniaForma::KoloryTimerTimer() {
  previewSkin(m_podgladNazwa, HueTrackBar->value(), SaturationTrackBar->value());
}

// Restyles the program only when something changed: a restyle costs a
// repaint of every window.
void TUstawieniaForma::previewSkin(const QString& nazwa, int odcien, int nasycenie) {
  const bool zmiana = nazwa != m_podgladNazwa || odcien != m_podgladOdcien || nasycenie != m_podgladNasycenie;
  m_podgladNazwa = nazwa;
  m_podgladOdcien = odcien;
  m_podgladNasycenie = nasycenie;
  if (zmiana && m_otoczenie.skora)
    m_otoczenie.skora(nazwa, odcien, nasycenie);
}

void TUstawieniaForma::przywrocSkore() {
  const QString& klucz = m_otoczenie.klucz;
  if (m_otoczenie.skora)
    m_otoczenie.skora(settings::read(klucz, settings::Skora), settings::read(klucz, settings::SkoraOdcien),
                      settings::read(klucz, settings::SkoraNasycenie));
}

// ---- Keys and closing ----

void TUstawieniaForma::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    OkButtonClick();
    break;
  case Qt::Key_Escape:
    reject();
    break;
  default:
    QDialog::keyPressEvent(event);
  }
}

void TUstawieniaForma::OkButtonClick() {
  bool liczba = false;
  BuforEdit->text().trimmed().toInt(&liczba, 10);
  if (!liczba) {
    BuforEdit->setText(m_buforNaPoczatku);
    TreeView->setCurrentItem(TreeView->topLevelItem(0)->child(4));
    BuforEdit->setFocus();
    BuforEdit->selectAll();
    if (BuforBlad == nullptr) {
      BuforBlad = new QMessageBox(QMessageBox::Warning, windowTitle(),
                                  QStringLiteral("Bufor odczytu musi być liczbą całkowitą milisekund "
                                                 "(np. 5000). Przywrócono poprzednią wartość."),
                                  QMessageBox::Ok, this);
    }
    BuforBlad->open();
    return;
  }
  m_autostartZmieniony = UruchamiajCheckBox->isChecked() != m_autostartNaPoczatku;
  accept();
}

int TUstawieniaForma::zakladka() const {
  int i = 0;
  for (QTreeWidgetItemIterator it(TreeView); *it; ++it, ++i) {
    if (*it == TreeView->currentItem())
      return i;
  }
  return 0;
}

ZastosujUstawienia TUstawieniaForma::zapisz() {
  const QString& klucz = m_otoczenie.klucz;
  ZastosujUstawienia w;

  w.skoraOdcien = HueTrackBar->value();
  w.skoraNasycenie = SaturationTrackBar->value();
  w.skora = SkoraListBox->currentItem() ? SkoraListBox->currentItem()->text() : kDomyslnaSkora;
  settings::write(klucz, settings::SkoraOdcien, w.skoraOdcien);
  settings::write(klucz, settings::SkoraNasycenie, w.skoraNasycenie);
  settings::write(klucz, settings::Skora, w.skora);

  w.pokazujDymki = flag(ZasobnikCheckBox);
  w.zapamietujPozycje = flag(ZapamietujPozycjeCheckBox);
  settings::write(klucz, settings::PokazujDymki, w.pokazujDymki);
  settings::write(klucz, settings::ZapamietujPozycje, w.zapamietujPozycje);
  settings::write(klucz, settings::SprawdzajAktualizacje, flag(AktualizacjeCheckBox));

  if (m_autostartZmieniony) {
    const QStringList parametry = UruchamiajCheckBox->isChecked()
                                      ? QStringList{QStringLiteral("/ustawStart"), m_otoczenie.plikProgramu}
                                      : QStringList{QStringLiteral("/usunStart")};
    w.bladNarzedzia = UruchomICzekaj(m_otoczenie.narzedzie, parametry, m_otoczenie.limitNarzedziaMs);
  }

  w.odtwarzajPrzyUruchamianiu = flag(OdtwarzajCheckBox);
  settings::write(klucz, settings::OdtwarzajPrzyUruchamianiu, w.odtwarzajPrzyUruchamianiu);

  w.aktualizacjaRss = RssCheckBox->isChecked();
  settings::write(klucz, settings::AktualizacjaRss, flag(RssCheckBox));
  w.czasAktualizacjiRss = milisekundyRss(RssTrackBar->value());
  settings::write(klucz, settings::CzasAktualizacjiRss, w.czasAktualizacjiRss);
  settings::write(klucz, settings::DzwiekRss, flag(RssDzwiekCheckBox));
  settings::write(klucz, settings::DzwiekRssPlik, RssDzwiekPlikEdit->text());

  w.przypomnieniaNaZywo = PowiadomieniaLiveCheckBox->isChecked();
  settings::write(klucz, settings::PowiadomieniaNaZywo, flag(PowiadomieniaLiveCheckBox));
  const int czas = milisekundyNaZywo(PowiadomieniaLiveTrackBar->value());
  settings::write(klucz, settings::CzasPowiadomienNaZywo, czas);
  w.czasPrzypomnienia = czas / 1000;
  settings::write(klucz, settings::DzwiekNaZywo, flag(PowiadomieniaLiveDzwiekCheckBox));
  settings::write(klucz, settings::DzwiekNaZywoPlik, PowiadomieniaLivePlikEdit->text());

  w.zapisStatusow = StatusyCheckBox->isChecked();
  settings::write(klucz, settings::ZapisujStatusy, flag(StatusyCheckBox));
  w.plikStatusow = StatusyEdit->text();
  settings::write(klucz, settings::StatusyPlik, w.plikStatusow);

  // OkButtonClick let only a whole number through.
  settings::write(klucz, settings::BuforOdczytu, BuforEdit->text().trimmed().toInt());
  return w;
}

// ---- Slider formulas ----

int TUstawieniaForma::pozycjaRss(int milisekundy) {
  return qBound(0, (milisekundy / 1000 / 60 - 5) / 5, 10);
}

int TUstawieniaForma::pozycjaNaZywo(int milisekundy) {
  return qBound(0, (milisekundy / 1000 / 60 - 2) / 2, 9);
}

int TUstawieniaForma::milisekundyRss(int pozycja) {
  return (pozycja * 5 + 5) * 60 * 1000;
}

int TUstawieniaForma::milisekundyNaZywo(int pozycja) {
  return (pozycja * 2 + 2) * 60 * 1000;
}

QString TUstawieniaForma::opisRss(int pozycja) {
  return QStringLiteral("Sprawdzaj kanał RSS co %1 minut").arg(pozycja * 5 + 5);
}

QString TUstawieniaForma::opisNaZywo(int pozycja) {
  const int m = pozycja * 2 + 2;
  return QStringLiteral("Powiadamiaj %1 minut%2 przed rozpoczęciem audycji \"Na Żywo\"")
      .arg(m)
      .arg(m < 6 ? QStringLiteral("y") : QString());
}
