/*
 * Builds the settings dialog in code, fills it from the stored settings, previews skins live and,
 * once accepted, writes the choices back. The constructor creates the tree, the pages and the
 * buttons before FormCreate loads values into them, because the loading goes through the same
 * handlers the controls use later. Tree nodes carry a state number that TreeViewChange turns into
 * a page. A timer and the skin list both feed previewSkin, which holds the skin currently shown.
 * OkButtonClick checks the buffer field and notes whether autostart changed; save relies on both,
 * so it belongs after an accepted close.
 */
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

// The window has a fixed size, and the tree, title and page geometries further down are absolute
// numbers chosen to fit it. Changing either constant moves only the two buttons.
constexpr int kWidth = 547;
constexpr int kHeight = 267;
constexpr int kEdgeGap = 30;
// How often the hue and saturation sliders are polled for the preview, in milliseconds.
constexpr int kColoursMs = 500;
// Text of row 0 in the skin list. save stores this same text when that row is current, while
// selectedSkin hands the preview an empty name for it.
const QString kDefaultSkin = QStringLiteral("(domyślna)");

// The state indices of the tree's nodes, which select the pages.
enum Page {
  // These numbers live in each item's Qt::UserRole data. They are unrelated to the remembered
  // selection, which is a position in the tree counted from the top, so renumbering here does not
  // disturb a stored selection.
  PageGeneral = 1,
  PageUpdates = 2,
  PageTools = 4,
  PageRss = 5,
  PageNotifications = 6,
  PageStartup = 7,
  PageColours = 8,
  PageAdvanced = 9,
  InfoProgram = 100,
  InfoExtras = 101,
  InfoServices = 102,
};

// Only the three group nodes have a text; any other state gives an empty string, which
// TreeViewChange would show as a blank info page.
QString infoText(int state) {
  switch (state) {
  case InfoProgram:
    return QStringLiteral("Podstawowe ustawienia umożliwiające dostosowanie działania programu");
  case InfoExtras:
    return QStringLiteral("Zbiór dodatkowych narzędzi, które uproszczą wykonywanie najczęstszych czynności");
  case InfoServices:
    return QStringLiteral("Usługi działają w tle i powiadomiąją o różnych ważnych wydarzeniach");
  default:
    return {};
  }
}

// Tahoma where it exists, else the nearest sans-serif that Linux desktops
// ship; never an error.
QFont tahoma(int points) {
  QFont font;
  // Qt tries the families in order and falls back by itself when none is installed.
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Nimbus Sans"),
                    QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                    QStringLiteral("DejaVu Sans")});
  font.setPointSize(points);
  return font;
}

// The explicit font also marks the label with WA_SetFont, so the font loop in the constructor
// leaves it at 7 points.
QLabel* smallLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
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
QSlider* slider(int maximum, QWidget* parent) {
  auto* bar = new QSlider(Qt::Horizontal, parent);
  bar->setRange(0, maximum);
  // With no tick interval set, Qt spaces the ticks by the step sizes. For the short ranges that
  // means one tick per position; the 0 to 100 sliders set an interval of 10 themselves.
  bar->setPageStep(1);
  bar->setTickPosition(QSlider::TicksBelow);
  return bar;
}

// A read-only path field with its "..." button.
QHBoxLayout* pathRow(QLineEdit*& edit, QPushButton*& button, QWidget* parent) {
  // Both pointers are references to the caller's members, so they are valid only after this call:
  // set buddies and connect signals afterwards. The row has no parent until the page adds it to
  // its own layout.
  edit = new QLineEdit(parent);
  // The user cannot type a path; it changes only through the button's file dialog or when
  // FormCreate loads it.
  edit->setReadOnly(true);
  button = new QPushButton(QStringLiteral("..."), parent);
  // Push buttons in a dialog are auto-default, so Enter would press a focused one. Switched off,
  // Enter reaches the dialog and means OK.
  button->setAutoDefault(false);
  button->setFixedWidth(28);
  auto* row = new QHBoxLayout;
  row->addWidget(edit);
  row->addWidget(button);
  return row;
}

// The stored form of a check box: 1 for ticked, 0 for not.
int flag(const QCheckBox* box) {
  return box->isChecked() ? 1 : 0;
}

}  // namespace

// CustomizeWindowHint drops Qt's default title bar set, so the window gets just the hints listed
// here. The body's order matters: FormCreate touches controls from every page and must follow
// buildTree and buildPages.
TUstawieniaForma::TUstawieniaForma(SettingsEnvironment env, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_env(std::move(env)) {
  setWindowTitle(QStringLiteral("Eterofon — Ustawienia"));
  setFixedSize(kWidth, kHeight);
  setFont(tahoma(8));
  buildTree();
  buildPages();

  OkButton = new QPushButton(QStringLiteral("OK"), this);
  // Laid out from the right edge: two 75 pixel buttons, a gap of 6 and a margin of 8. OK starts at
  // 547 - 8 - 150 - 6 = 383 and ends at 458; Anuluj starts at 464.
  OkButton->setGeometry(kWidth - 8 - 2 * 75 - 6, kHeight - 8 - 25, 75, 25);
  OkButton->setDefault(true);
  AnulujButton = new QPushButton(QStringLiteral("Anuluj"), this);
  AnulujButton->setGeometry(kWidth - 8 - 75, kHeight - 8 - 25, 75, 25);
  // Keeps Enter from cancelling while this button has the focus.
  AnulujButton->setAutoDefault(false);
  connect(OkButton, &QPushButton::clicked, this, &TUstawieniaForma::OkButtonClick);
  connect(AnulujButton, &QPushButton::clicked, this, &QDialog::reject);

  // While a skin's style sheet is in force Qt passes no window font down to
  // the controls: each control without a font of its own gets it here.
  for (QWidget* control : findChildren<QWidget*>()) {
    // The small labels, the title and the info text have called setFont themselves and carry this
    // attribute, so they keep their size or bold face.
    if (!control->testAttribute(Qt::WA_SetFont))
      control->setFont(font());
  }

  FormCreate();

  // Each tick compares the sliders with the preview values that FormCreate has just set, so ticks
  // change nothing until the user moves a slider.
  KoloryTimer.setInterval(kColoursMs);
  connect(&KoloryTimer, &QTimer::timeout, this, &TUstawieniaForma::KoloryTimerTimer);
  KoloryTimer.start();
}

TUstawieniaForma::~TUstawieniaForma() = default;

// ---- Building ----

void TUstawieniaForma::buildTree() {
  // The tree is a fixed menu: no header, no collapse arrows, no editing. FormCreate expands it,
  // and since items cannot be collapsed by the user, each page stays reachable.
  TreeView = new QTreeWidget(this);
  TreeView->setGeometry(8, 15, 153, 210);
  TreeView->setHeaderHidden(true);
  TreeView->setRootIsDecorated(false);
  TreeView->setItemsExpandable(false);
  TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeView->setSelectionBehavior(QAbstractItemView::SelectRows);
  TreeView->setMouseTracking(true);
  TreeView->setIndentation(12);
  // The generic parent lets one helper make both top-level nodes and children; the item's
  // constructor appends it to whichever parent it gets.
  const auto node = [](auto* parent, const QString& text, int state) {
    auto* item = new QTreeWidgetItem(parent, {text});
    item->setData(0, Qt::UserRole, state);
    return item;
  };
  // The order of the nodes is part of the stored data: the remembered selection is a count from
  // the top, parents before children. Program is 0, Ogólne 1, Zaawansowane 5, Dodatki 6 and the
  // last node 10. Inserting or moving a node shifts what an already stored number selects.
  QTreeWidgetItem* program = node(TreeView, QStringLiteral("Program"), InfoProgram);
  node(program, QStringLiteral("Ogólne"), PageGeneral);
  node(program, QStringLiteral("Uruchamianie"), PageStartup);
  node(program, QStringLiteral("Aktualizacje"), PageUpdates);
  node(program, QStringLiteral("Skóra"), PageColours);
  // Has to stay the fifth child of Program: OkButtonClick reaches it as child(4) to show a
  // rejected buffer value.
  node(program, QStringLiteral("Zaawansowane"), PageAdvanced);
  QTreeWidgetItem* extras = node(TreeView, QStringLiteral("Dodatki"), InfoExtras);
  node(extras, QStringLiteral("Zapis statusów"), PageTools);
  QTreeWidgetItem* services = node(TreeView, QStringLiteral("Usługi"), InfoServices);
  node(services, QStringLiteral("RSS"), PageRss);
  node(services, QStringLiteral("Audycje \"Na Żywo\""), PageNotifications);
  // The handler needs the pages, which do not exist yet at this point. That works because the
  // first current item is set at the end of FormCreate.
  connect(TreeView, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* node) { TreeViewChange(node); });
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
  // The pages are created without a parent and the stack takes ownership here. Their order is
  // free, since pages are selected by widget pointer and not by index.
  PageControl->addWidget(buildInfoPage());
  PageControl->addWidget(buildGeneralPage());
  PageControl->addWidget(buildStartupPage());
  PageControl->addWidget(buildUpdatesPage());
  PageControl->addWidget(buildColoursPage());
  PageControl->addWidget(buildAdvancedPage());
  PageControl->addWidget(buildToolsPage());
  PageControl->addWidget(buildRssPage());
  PageControl->addWidget(buildNotificationsPage());
}

// One page shared by the three group nodes; TreeViewChange puts the matching text into InfoLabel
// before showing it.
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

// Neither box affects another control, so nothing is connected: FormCreate sets them and save
// reads them.
QWidget* TUstawieniaForma::buildGeneralPage() {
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

QWidget* TUstawieniaForma::buildStartupPage() {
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
  // Only enables or disables the play box. Its tick is kept when autostart is switched off, and
  // save stores it as it stands.
  connect(UruchamiajCheckBox, &QCheckBox::toggled, this, &TUstawieniaForma::UruchamiajCheckBoxClick);
  return UruchamianieTabSheet;
}

QWidget* TUstawieniaForma::buildUpdatesPage() {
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

// The sliders have no connections here: KoloryTimerTimer polls them. Only the list reports its
// changes through a signal.
QWidget* TUstawieniaForma::buildColoursPage() {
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
  // The list spans all five rows. Row 4 takes the spare height, which keeps the labels and sliders
  // together at the top of the second column.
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

QWidget* TUstawieniaForma::buildAdvancedPage() {
  ZaawansowaneTabSheet = new QWidget;
  QVBoxLayout* layout = pageLayout(ZaawansowaneTabSheet);
  auto* label = new QLabel(QStringLiteral("&Bufor odczytu [ms]:"), ZaawansowaneTabSheet);
  // A free text field without a validator; OkButtonClick decides whether the content is a whole
  // number.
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

QWidget* TUstawieniaForma::buildToolsPage() {
  NarzedziaTabSheet = new QWidget;
  QVBoxLayout* layout = pageLayout(NarzedziaTabSheet);
  StatusyCheckBox = new QCheckBox(QStringLiteral("&Zapisuj statusy opisowe do pliku"), NarzedziaTabSheet);
  StatusyLabel =
      smallLabel(QStringLiteral("Włączenie tej opcji spowoduje zapisywanie statusów opisowych audycji "
                                "do wybranego pliku. Wraz z opisem zapisana zostanie data oraz godzina."),
                 NarzedziaTabSheet);
  StatusySciezkaLabel = new QLabel(QStringLiteral("Zapisuj &do pliku:"), NarzedziaTabSheet);
  QHBoxLayout* row = pathRow(StatusyEdit, StatusyButton, NarzedziaTabSheet);
  // The buddy is the button, not the field: the field is read-only, so Alt+D goes where the path
  // can be changed.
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
  // Positions 0 to 10 stand for 5 to 55 minutes. The maximum must agree with the upper bound in
  // rssPosition.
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
  // The lambda supplies the field to fill, so one dialog method serves both sound files.
  connect(RssDzwiekPlikBitBtn, &QPushButton::clicked, this, [this] { chooseSoundFile(RssDzwiekPlikEdit); });
  return RssTabSheet;
}

QWidget* TUstawieniaForma::buildNotificationsPage() {
  PowiadomieniaTabSheet = new QWidget;
  QVBoxLayout* layout = pageLayout(PowiadomieniaTabSheet);
  PowiadomieniaLiveCheckBox =
      new QCheckBox(QStringLiteral("Przypominaj o audycji \"&Na Żywo\""), PowiadomieniaTabSheet);
  PowiadomieniaLiveCzasLabel = new QLabel(QStringLiteral("Czas powiadomienia"), PowiadomieniaTabSheet);
  PowiadomieniaLiveCzasLabel->setWordWrap(true);
  // Positions 0 to 9 stand for 2 to 20 minutes. The maximum must agree with the upper bound in
  // livePosition.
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
          [this] { chooseSoundFile(PowiadomieniaLivePlikEdit); });
  return PowiadomieniaTabSheet;
}

// ---- Opening ----

void TUstawieniaForma::FormCreate() {
  const QString& key = m_env.key;
  // A starting page only; setting the tree's current item at the end picks the real one.
  PageControl->setCurrentWidget(InfoTabSheet);
  placeWindow();

  // The file fields, their labels and buttons and the play-at-start box
  // start disabled; the click events below enable what their box allows.
  for (QWidget* w : std::initializer_list<QWidget*>{
           RssDzwiekPlikEdit, RssDzwiekPlikBitBtn, RssDzwiekPlikLabel, PowiadomieniaLivePlikEdit,
           PowiadomieniaLivePlikBitBtn, PowiadomieniaLivePlikLabel, StatusyEdit, StatusyButton,
           StatusySciezkaLabel, StatusyLabel, OdtwarzajCheckBox, OdtwarzajLabel})
    w->setEnabled(false);

  // Here only a stored 1 counts as on. The RSS and live reminder switches below are compared with
  // 0 instead, so for them a stored 2 would also be on.
  ZasobnikCheckBox->setChecked(settings::read(key, settings::PokazujDymki) == 1);
  ZapamietujPozycjeCheckBox->setChecked(settings::read(key, settings::ZapamietujPozycje) == 1);

  // The tick comes from the autostart entry itself, not from a stored setting. The answer is kept
  // so that OkButtonClick can tell whether the user changed it.
  m_autostartAtOpen = autostart::entryRuns(m_env.nazwaProgramu, {m_env.programFile, QStringLiteral("/s")});
  UruchamiajCheckBox->setChecked(m_autostartAtOpen);
  OdtwarzajCheckBox->setChecked(m_autostartAtOpen &&
                                settings::read(key, settings::OdtwarzajPrzyUruchamianiu) == 1);
  // setChecked emits toggled only when the state changes. For a box that stays unticked no signal
  // comes, so each dependent group is brought into line by calling its handler directly.
  UruchamiajCheckBoxClick();

  RssTrackBar->setValue(rssPosition(settings::read(key, settings::CzasAktualizacjiRss)));
  // Setting a slider to the 0 it already has emits nothing either; without this call the label
  // would keep its placeholder text instead of "co 5 minut".
  RssTrackBarChange();
  RssCheckBox->setChecked(settings::read(key, settings::AktualizacjaRss) != 0);
  RssDzwiekCheckBox->setChecked(settings::read(key, settings::DzwiekRss) == 1);
  // Needed above all when RSS is off: the slider and the sound box are not in the disabled list
  // above, and no signal would turn them off.
  RssCheckBoxClick();
  RssDzwiekCheckBoxClick();
  RssDzwiekPlikEdit->setText(settings::read(key, settings::DzwiekRssPlik, SciezkaDzwieku(1)));

  PowiadomieniaLiveTrackBar->setValue(livePosition(settings::read(key, settings::CzasPowiadomienNaZywo)));
  PowiadomieniaLiveTrackBarChange();
  PowiadomieniaLiveCheckBox->setChecked(settings::read(key, settings::PowiadomieniaNaZywo) != 0);
  PowiadomieniaLiveDzwiekCheckBox->setChecked(settings::read(key, settings::DzwiekNaZywo) == 1);
  PowiadomieniaLiveCheckBoxClick();
  PowiadomieniaLiveDzwiekCheckBoxClick();
  PowiadomieniaLivePlikEdit->setText(settings::read(key, settings::DzwiekNaZywoPlik, SciezkaDzwieku(2)));

  AktualizacjeCheckBox->setChecked(settings::read(key, settings::SprawdzajAktualizacje) == 1);
  StatusyCheckBox->setChecked(settings::read(key, settings::ZapisujStatusy) == 1);
  StatusyCheckBoxClick();
  StatusyEdit->setText(settings::read(key, settings::StatusyPlik, defaultStatusFile()));

  // The program already shows the stored skin: the preview starts from it.
  m_previewName = settings::read(key, settings::Skora);
  m_previewHue = settings::read(key, settings::SkoraOdcien);
  m_previewSaturation = settings::read(key, settings::SkoraNasycenie);
  // The slider clamps to 0..100 while the preview field keeps the stored number. A stored 150
  // gives slider 100, and the first timer tick then applies 100.
  HueTrackBar->setValue(m_previewHue);
  SaturationTrackBar->setValue(m_previewSaturation);
  QStringList skory;
  ListaKatalogow(DodajUkosnik(m_env.skinsFolder), skory);
  {
    // Selecting a row would otherwise run SkoraListBoxClick. With a stored name that has no row,
    // that would preview the empty name and recolour the program while the dialog is still
    // opening.
    const QSignalBlocker blocker(SkoraListBox);
    // Must be added first, because selectedSkin recognises the default by row 0.
    SkoraListBox->addItem(kDefaultSkin);
    SkoraListBox->addItems(skory);
    const QList<QListWidgetItem*> found = SkoraListBox->findItems(m_previewName, Qt::MatchExactly);
    // A stored skin that is no longer among the folders falls back to the default row.
    SkoraListBox->setCurrentItem(found.isEmpty() ? SkoraListBox->item(0) : found.first());
  }
  previewSkin(m_previewName, m_previewHue, m_previewSaturation);

  // Kept as text so that OkButtonClick can put it back after an invalid entry.
  m_bufferAtOpen = QString::number(settings::read(key, settings::BuforOdczytu));
  BuforEdit->setText(m_bufferAtOpen);

  TreeView->expandAll();
  int selectedPage = settings::read(key, settings::UstawieniaZakladka);
  QTreeWidgetItemIterator it(TreeView);
  // Starts at the first node, so a stored position below 0 or past the last node selects Program.
  QTreeWidgetItem* selected = *it;
  for (int i = 0; *it; ++it, ++i) {
    if (i == selectedPage)
      selected = *it;
  }
  // Emits currentItemChanged, and through TreeViewChange this sets both the page and the title.
  TreeView->setCurrentItem(selected);
}

void TUstawieniaForma::placeWindow() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen the window is left where the system puts it.
  if (screen == nullptr)
    return;
  const QRect area = screen->availableGeometry();
  const QSize frameSize = frameGeometry().size();
  // QRect::right() and bottom() are the last pixel inside, hence the + 1. For a free area of 1920
  // by 1040 at the origin and a frame of 547 by 267, the window goes to x = 1919 + 1 - 30 - 547 =
  // 1343 and y = 1039 + 1 - 30 - 267 = 743.
  move(area.right() + 1 - kEdgeGap - frameSize.width(), area.bottom() + 1 - kEdgeGap - frameSize.height());
}

QString TUstawieniaForma::defaultStatusFile() const {
  // completeBaseName cuts only the last suffix: a program file radio.v2.bin would give
  // radio.v2_statusy.txt.
  return DodajUkosnik(KatalogSpecjalny(5)) + QFileInfo(m_env.programFile).completeBaseName() +
         QStringLiteral("_statusy.txt");
}

// ---- Events ----

void TUstawieniaForma::TreeViewChange(QTreeWidgetItem* node) {
  // The signal carries null when the tree no longer has a current item; the page then stays as it
  // is.
  if (node == nullptr)
    return;
  const int state = node->data(0, Qt::UserRole).toInt();
  QWidget* page = nullptr;
  switch (state) {
  case PageGeneral:
    page = OgolneTabSheet;
    break;
  case PageStartup:
    page = UruchamianieTabSheet;
    break;
  case PageUpdates:
    page = AktualizacjeTabSheet;
    break;
  case PageColours:
    page = KolorystykaTabSheet;
    break;
  case PageAdvanced:
    page = ZaawansowaneTabSheet;
    break;
  case PageTools:
    page = NarzedziaTabSheet;
    break;
  case PageRss:
    page = RssTabSheet;
    break;
  case PageNotifications:
    page = PowiadomieniaTabSheet;
    break;
  default:
    // The three group nodes end up here, as they have no page of their own.
    InfoLabel->setText(infoText(state));
    page = InfoTabSheet;
  }
  PageControl->setCurrentWidget(page);
  // The spaces keep the text off the panel's frame.
  TytulPanel->setText(QLatin1Char(' ') + node->text(0) + QLatin1Char(' '));
}

void TUstawieniaForma::UruchamiajCheckBoxClick() {
  // Runs on each toggle and once from FormCreate, so it reads the box instead of taking the new
  // state as an argument.
  const bool on = UruchamiajCheckBox->isChecked();
  OdtwarzajCheckBox->setEnabled(on);
  OdtwarzajLabel->setEnabled(on);
}

void TUstawieniaForma::RssCheckBoxClick() {
  const bool on = RssCheckBox->isChecked();
  RssTrackBar->setEnabled(on);
  CzasAktualizacjiLabel->setEnabled(on);
  // The file row below is not touched here; it follows the sound box in RssDzwiekCheckBoxClick.
  RssDzwiekCheckBox->setEnabled(on);
}

void TUstawieniaForma::RssDzwiekCheckBoxClick() {
  // The field, its button and its label change together, as the label's shortcut leads to the
  // button.
  const bool on = RssDzwiekCheckBox->isChecked();
  RssDzwiekPlikEdit->setEnabled(on);
  RssDzwiekPlikBitBtn->setEnabled(on);
  RssDzwiekPlikLabel->setEnabled(on);
}

void TUstawieniaForma::PowiadomieniaLiveCheckBoxClick() {
  // Same arrangement as on the RSS page: the slider, its label and the sound box follow the main
  // box, the file row follows the sound box.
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
  // Also greys the explanation, which on the other pages with a file row has no counterpart.
  const bool on = StatusyCheckBox->isChecked();
  StatusyLabel->setEnabled(on);
  StatusySciezkaLabel->setEnabled(on);
  StatusyEdit->setEnabled(on);
  StatusyButton->setEnabled(on);
}

void TUstawieniaForma::RssTrackBarChange() {
  // The label is computed from the position by the same formula as the stored time, so what the
  // user reads is what save writes.
  CzasAktualizacjiLabel->setText(rssLabel(RssTrackBar->value()));
}

void TUstawieniaForma::PowiadomieniaLiveTrackBarChange() {
  PowiadomieniaLiveCzasLabel->setText(liveLabel(PowiadomieniaLiveTrackBar->value()));
}

void TUstawieniaForma::chooseSoundFile(QLineEdit* edit) {
  // The dialog opens in the folder of the file already set, with that file selected. Cancelling
  // leaves the field unchanged.
  const QFileInfo current(edit->text());
  QFileDialog dialog(
      this, QStringLiteral("Wskaż plik, który zostanie odtworzony podczas wyświetlania powiadomienia"),
      current.absolutePath(), QStringLiteral("Pliki muzyczne (*.mp3 *.wav)"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // Only a file that exists can be chosen, unlike for the status file, which may be a new one.
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.selectFile(current.fileName());
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    edit->setText(dialog.selectedFiles().first());
}

void TUstawieniaForma::StatusyButtonClick() {
  QFileDialog dialog(this, QStringLiteral("Wybierz plik, do którego zapisywane będą statusy opisowe"),
                     QFileInfo(StatusyEdit->text()).absolutePath(),
                     QStringLiteral("Pliki tekstowe (*.txt);;Wszystkie pliki (*)"));
  // A save dialog, because the status file need not exist yet.
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::ReadOnly, false);
  dialog.setFilter(dialog.filter() | QDir::Hidden);
  dialog.setSizeGripEnabled(true);
  // Suggests the standard file name, even if the field holds another one; only the starting folder
  // comes from the field.
  dialog.selectFile(QFileInfo(m_env.programFile).completeBaseName() + QStringLiteral("_statusy.txt"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return;
  const QString chosen = dialog.selectedFiles().first();
  // Only a file in an existing folder is taken.
  if (!chosen.isEmpty() && QFileInfo(chosen).absoluteDir().exists())
    StatusyEdit->setText(chosen);
}

// ---- The skin preview ----

QString TUstawieniaForma::selectedSkin() const {
  const QListWidgetItem* item = SkoraListBox->currentItem();
  // The default is recognised by its row and not by its text, so a skin folder that happened to
  // bear the same text would still count as a skin.
  if (item == nullptr || SkoraListBox->row(item) == 0)
    return {};
  return item->text();
}

void TUstawieniaForma::SkoraListBoxClick() {
  // The signal also fires when the selection is cleared, and that must not switch the preview to
  // the default skin.
  if (SkoraListBox->selectedItems().isEmpty())
    return;
  // Changes the name only; hue and saturation stay as last previewed, and a slider moved since
  // then is picked up by the next timer tick.
  previewSkin(selectedSkin(), m_previewHue, m_previewSaturation);
}

void TUstawieniaForma::KoloryTimerTimer() {
  // Polling limits how often the program is recoloured: dragging from 10 to 60 between two ticks
  // costs one change, not fifty.
  previewSkin(m_previewName, HueTrackBar->value(), SaturationTrackBar->value());
}

// Recolours the program only when something changed: even a new palette
// repaints every window.
void TUstawieniaForma::previewSkin(const QString& name, int hue, int saturation) {
  // The comparison has to come before the assignments. The timer passes m_previewName itself as
  // `name`, and afterwards nothing would differ.
  const bool changed = name != m_previewName || hue != m_previewHue || saturation != m_previewSaturation;
  m_previewName = name;
  m_previewHue = hue;
  m_previewSaturation = saturation;
  // applySkin may be unset; the values are then still recorded, only nothing is recoloured.
  if (changed && m_env.applySkin)
    m_env.applySkin(name, hue, saturation);
}

void TUstawieniaForma::restoreSkin() {
  // Reads the settings again instead of using values kept from the opening, so it returns to the
  // earlier skin only as long as save has not written a new one.
  const QString& key = m_env.key;
  if (m_env.applySkin)
    m_env.applySkin(settings::read(key, settings::Skora), settings::read(key, settings::SkoraOdcien),
                    settings::read(key, settings::SkoraNasycenie));
}

// ---- Keys and closing ----

void TUstawieniaForma::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    // Handled here without passing the key on, since QDialog would click the default button and
    // OkButtonClick would run a second time.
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
  // Spaces around the number are accepted. An empty field, "5.5", "5000 ms" and a number too large
  // for int, such as 3000000000, are refused.
  bool isNumber = false;
  BuforEdit->text().trimmed().toInt(&isNumber, 10);
  if (!isNumber) {
    BuforEdit->setText(m_bufferAtOpen);
    // The user may have pressed OK from another page. The buffer page is shown first so that the
    // focus and the selected text are visible.
    TreeView->setCurrentItem(TreeView->topLevelItem(0)->child(4));
    BuforEdit->setFocus();
    BuforEdit->selectAll();
    // Created at the first error and reused after that; as a child of the dialog it is deleted
    // with it.
    if (BuforBlad == nullptr) {
      BuforBlad = new QMessageBox(QMessageBox::Warning, windowTitle(),
                                  QStringLiteral("Bufor odczytu musi być liczbą całkowitą milisekund "
                                                 "(np. 5000). Przywrócono poprzednią wartość."),
                                  QMessageBox::Ok, this);
    }
    // open() returns at once, so the handler ends while the message is still showing. The return
    // below skips accept and the settings dialog stays open.
    BuforBlad->open();
    return;
  }
  // Compared with the state found at opening: ticking the box and clearing it again counts as no
  // change, and save then leaves autostart alone.
  m_autostartChanged = UruchamiajCheckBox->isChecked() != m_autostartAtOpen;
  accept();
}

int TUstawieniaForma::selectedPage() const {
  // Counts in the same order as the loop in FormCreate, parents before children, so the result can
  // be stored and found again there. With no current item it gives 0, the same as for Program.
  int i = 0;
  for (QTreeWidgetItemIterator it(TreeView); *it; ++it, ++i) {
    if (*it == TreeView->currentItem())
      return i;
  }
  return 0;
}

// Writes every page, not just the visited ones, and returns the values the running program has to
// take over. Values are read from the controls, so the dialog must still exist when this is
// called.
AppliedSettings TUstawieniaForma::save() {
  const QString& key = m_env.key;
  AppliedSettings w;

  // Taken from the sliders and not from the preview fields, which can lag behind by up to one
  // timer interval.
  w.skoraOdcien = HueTrackBar->value();
  w.skoraNasycenie = SaturationTrackBar->value();
  // The row's text is stored, so the default skin is saved as "(domyślna)"; at the next opening
  // the text search finds row 0 by it.
  w.skora = SkoraListBox->currentItem() ? SkoraListBox->currentItem()->text() : kDefaultSkin;
  settings::write(key, settings::SkoraOdcien, w.skoraOdcien);
  settings::write(key, settings::SkoraNasycenie, w.skoraNasycenie);
  settings::write(key, settings::Skora, w.skora);

  w.pokazujDymki = flag(ZasobnikCheckBox);
  w.zapamietujPozycje = flag(ZapamietujPozycjeCheckBox);
  settings::write(key, settings::PokazujDymki, w.pokazujDymki);
  settings::write(key, settings::ZapamietujPozycje, w.zapamietujPozycje);
  settings::write(key, settings::SprawdzajAktualizacje, flag(AktualizacjeCheckBox));

  // The external tool runs only for a real change. Otherwise toolError keeps the value
  // AppliedSettings gives it.
  if (m_autostartChanged) {
    // Setting the start needs the program's path as a second argument; removing it needs none.
    const QStringList parametry = UruchamiajCheckBox->isChecked()
                                      ? QStringList{QStringLiteral("/ustawStart"), m_env.programFile}
                                      : QStringList{QStringLiteral("/usunStart")};
    w.toolError = UruchomICzekaj(m_env.tool, parametry, m_env.toolLimitMs);
  }

  w.odtwarzajPrzyUruchamianiu = flag(OdtwarzajCheckBox);
  settings::write(key, settings::OdtwarzajPrzyUruchamianiu, w.odtwarzajPrzyUruchamianiu);

  w.aktualizacjaRss = RssCheckBox->isChecked();
  settings::write(key, settings::AktualizacjaRss, flag(RssCheckBox));
  // The time is derived from the position again, so a stored value between two steps is replaced:
  // 17 minutes is shown and saved as 15.
  w.czasAktualizacjiRss = rssMilliseconds(RssTrackBar->value());
  settings::write(key, settings::CzasAktualizacjiRss, w.czasAktualizacjiRss);
  settings::write(key, settings::DzwiekRss, flag(RssDzwiekCheckBox));
  settings::write(key, settings::DzwiekRssPlik, RssDzwiekPlikEdit->text());

  w.przypomnieniaNaZywo = PowiadomieniaLiveCheckBox->isChecked();
  settings::write(key, settings::PowiadomieniaNaZywo, flag(PowiadomieniaLiveCheckBox));
  const int time = liveMilliseconds(PowiadomieniaLiveTrackBar->value());
  settings::write(key, settings::CzasPowiadomienNaZywo, time);
  // Stored in milliseconds but returned in seconds: position 4 is 10 minutes, written as 600000
  // and returned as 600.
  w.czasPrzypomnienia = time / 1000;
  settings::write(key, settings::DzwiekNaZywo, flag(PowiadomieniaLiveDzwiekCheckBox));
  settings::write(key, settings::DzwiekNaZywoPlik, PowiadomieniaLivePlikEdit->text());

  w.zapisStatusow = StatusyCheckBox->isChecked();
  settings::write(key, settings::ZapisujStatusy, flag(StatusyCheckBox));
  w.plikStatusow = StatusyEdit->text();
  settings::write(key, settings::StatusyPlik, w.plikStatusow);

  // OkButtonClick let only a whole number through.
  settings::write(key, settings::BuforOdczytu, BuforEdit->text().trimmed().toInt());
  return w;
}

// ---- Slider formulas ----

int TUstawieniaForma::rssPosition(int ms) {
  // The inverse of rssMilliseconds, rounding down and clamped to the slider. 900000 ms is 15
  // minutes, (15 - 5) / 5 = 2; 0 gives -1 and becomes 0; 60 minutes gives 11 and becomes 10, that
  // is 55 minutes.
  return qBound(0, (ms / 1000 / 60 - 5) / 5, 10);
}

int TUstawieniaForma::livePosition(int ms) {
  // The inverse of liveMilliseconds in steps of 2 minutes. 300000 ms is 5 minutes, (5 - 2) / 2 =
  // 1, which stands for 4 minutes; anything above 20 minutes ends at 9.
  return qBound(0, (ms / 1000 / 60 - 2) / 2, 9);
}

int TUstawieniaForma::rssMilliseconds(int position) {
  // Position 0 is 5 minutes, so the interval can never be zero; position 10 is 55 minutes, or
  // 3300000 ms.
  return (position * 5 + 5) * 60 * 1000;
}

int TUstawieniaForma::liveMilliseconds(int position) {
  // Position 0 is 2 minutes, or 120000 ms; position 9 is 20 minutes, or 1200000 ms.
  return (position * 2 + 2) * 60 * 1000;
}

QString TUstawieniaForma::rssLabel(int position) {
  // One word form is enough: the slider gives multiples of 5 from 5 to 55, and they all take
  // "minut".
  return QStringLiteral("Sprawdzaj kanał RSS co %1 minut").arg(position * 5 + 5);
}

QString TUstawieniaForma::liveLabel(int position) {
  const int m = position * 2 + 2;
  // Polish uses "minuty" for 2 to 4 and "minut" from 5 up. The slider gives even numbers from 2 to
  // 20, so m < 6 adds the "y" to 2 and 4 only. A range reaching 22 would need another rule, as 22
  // takes "minuty" again.
  return QStringLiteral("Powiadamiaj %1 minut%2 przed rozpoczęciem audycji \"Na Żywo\"")
      .arg(m)
      .arg(m < 6 ? QStringLiteral("y") : QString());
}
