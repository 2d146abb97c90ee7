/*
 * Lets the user mark programmes day by day and turns the marks into a string of entries. The
 * dialog works on its own copy of the week, and one list widget serves all seven days: showing a
 * day fills the list from the copy, and leaving that day or pressing OK writes the check marks
 * back. That write-back has to happen before the list is refilled and before harmonogram() is
 * read, as harmonogram() looks at the copy and not at the list. The row on air is shared with the
 * list's delegate by reference.
 */
#include "ui/scheduleUnit.h"

#include "platform/system/links.h"
#include "schedule/teraz.h"
#include "schedule/timeofday.h"
#include "schedule/wczytajramowke.h"
#include "ui/widgets/linklabel.h"
#include "ui/widgets/plaintext.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

const QColor kBlack(0, 0, 0);
const QColor kSilver(192, 192, 192);
const QColor kRed(255, 0, 0);

QFont tahoma(int pixels, bool bold = false) {
  QFont font;
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Nimbus Sans"),
                    QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                    QStringLiteral("DejaVu Sans")});
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// The line on air now: red with white text, selected or not. Every line's
// check box is drawn here in the line's own colours, not the style's, so a
// marked line and an unmarked one are told apart on the black list under
// any skin: an outline in the text colour, filled with it and ticked in the
// background colour when marked.
class OnAirDelegate : public QStyledItemDelegate {
public:
  OnAirDelegate(const int& row, QObject* parent)
      : QStyledItemDelegate(parent),
        m_row(row) {}

  // The base class paints the whole line first, the style's check box included; the box drawn
  // afterwards covers it at the same place. The base works on its own copy of the option, so
  // initStyleOption() is run again here to learn the line's state and geometry.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    QStyleOptionViewItem line(option);
    initStyleOption(&line, index);
    if (!line.features.testFlag(QStyleOptionViewItem::HasCheckIndicator)) {
      return;
    }
    const QStyle* style = line.widget ? line.widget->style() : QApplication::style();
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &line, line.widget);
    QColor background = kBlack;
    QColor text = kSilver;
    // Tested before the selection, so the line on air keeps red and white when it is selected too.
    if (index.row() == m_row) {
      background = kRed;
      text = Qt::white;
    } else if (line.state.testFlag(QStyle::State_Selected)) {
      const QPalette::ColorGroup group =
          line.state.testFlag(QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
      background = line.palette.color(group, QPalette::Highlight);
      text = line.palette.color(group, QPalette::HighlightedText);
    }
    paintCheckBox(*painter, box, background, text, line.checkState == Qt::Checked);
  }

protected:
  // Called by the base class's paint() as well as by the one above. With the selected flag gone
  // the style does not use the highlight colours, which would otherwise hide the red.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.row() == m_row) {
      option->state &= ~QStyle::State_Selected;
      option->backgroundBrush = kRed;
      option->palette.setColor(QPalette::Text, Qt::white);
    }
  }

private:
  static void paintCheckBox(QPainter& painter, const QRect& place, const QColor& background,
                            const QColor& text, bool checked) {
    // A square of at most 11 pixels in the middle of the style's place.
    const int side = std::min({11, place.width(), place.height()});
    // QRect::center() rounds down: in a place 16 wide starting at x = 0 the centre is 7, so an 11
    // pixel box covers 2 to 12, leaving 2 pixels on the left and 3 on the right.
    const QRect box(place.center().x() - side / 2, place.center().y() - side / 2, side, side);
    painter.save();
    // Filling the whole place, not just the box, wipes out the style's own indicator underneath.
    painter.fillRect(place, background);
    painter.fillRect(box, text);
    if (!checked) {
      // One pixel less on each side leaves the outline: 9 x 9 of background inside an 11 x 11 box.
      painter.fillRect(box.adjusted(1, 1, -1, -1), background);
    } else {
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(QPen(background, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      // An 11 pixel box leaves 6 x 6 for the tick: from the middle of the left edge down to the
      // bottom at 2.4, then up to the top right corner.
      const QRectF r = QRectF(box).adjusted(2.5, 2.5, -2.5, -2.5);
      painter.drawPolyline(QPolygonF({QPointF(r.left(), r.center().y()),
                                      QPointF(r.left() + r.width() * 0.4, r.bottom()), r.topRight()}));
    }
    painter.restore();
  }

  // A reference, so a new value in the owner's variable counts at the next paint without telling
  // the delegate. The variable must outlive any painting; -1 matches no row.
  const int& m_row;
};

QLabel* panel(QWidget* parent, const QRect& place, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(place);
  label->setFont(tahoma(11, true));
  label->setAlignment(Qt::AlignCenter);
  label->setFrameShape(QFrame::Panel);
  return label;
}

// Every stored entry of day `day` ("d,hh:mm:ss"), in stored order.
QStringList storedEntries(const QString& harmonogram, int day) {
  QStringList out;
  const QString prefix = QString::number(day) + u',';
  // Skipping empty parts makes an empty string give no entries. For day 3, "1,08:00:00|3,12:30:00"
  // gives "3,12:30:00".
  for (const QString& entry : harmonogram.split(u'|', Qt::SkipEmptyParts)) {
    if (entry.startsWith(prefix)) {
      out << entry;
    }
  }
  return out;
}

}  // namespace

// The order matters: the fixed size is set before width() and height() are used for the position,
// and the controls exist before the first day is shown. The stored string is kept beside the copy
// for days that have no programmes.
TRamowkaForma::TRamowkaForma(const TRamowka& ramowka, const QString& harmonogram, Clock clock,
                             QWidget* parent)
    : QDialog(parent),
      m_KopiaRamowki(ramowka),
      m_stored(harmonogram),
      m_clock(std::move(clock)) {
  setWindowTitle(QStringLiteral("Eterofon — Ramówka"));
  setFixedSize(572, 362);
  setFont(tahoma(11));
  createControls();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  // 30 pixels from the right and bottom edges of the available area; with the fallback of 1024 x
  // 768 the window lands at 422, 376.
  move(area.x() + area.width() - width() - 30, area.y() + area.height() - height() - 30);
  DzienSpeedButtonClick(dayNumber(m_clock().date()));
}

void TRamowkaForma::createControls() {
  const QStringList names{QStringLiteral("&Niedziela"), QStringLiteral("&Poniedziałek"),
                          QStringLiteral("&Wtorek"),    QStringLiteral("Śro&da"),
                          QStringLiteral("&Czwartek"),  QStringLiteral("Piąte&k"),
                          QStringLiteral("&Sobota")};
  // The index is the day number used throughout, 0 being Sunday, and also the index into Dni and
  // DzienSpeedButtons. Only the position is shifted: Monday (1) goes to column 0 at x = 8, Sunday
  // (0) to column 6 at x = 488.
  for (int day = 0; day < 7; ++day) {
    auto* button = new QPushButton(names[day], this);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    // Monday first, Sunday last.
    button->setGeometry(8 + 80 * ((day + 6) % 7), 8, 78, 25);
    connect(button, &QPushButton::clicked, this, [this, day] { DzienSpeedButtonClick(day); });
    DzienSpeedButtons << button;
  }
  panel(this, QRect(8, 44, 385, 25), QStringLiteral("Audycje"));
  panel(this, QRect(400, 44, 165, 25), QStringLiteral("Opis"));
  RamowkaCheckListBox = new QListWidget(this);
  RamowkaCheckListBox->setGeometry(8, 80, 385, 233);
  RamowkaCheckListBox->setFont(tahoma(13));
  RamowkaCheckListBox->setStyleSheet(QStringLiteral(
      "QListWidget { background: black; color: silver; } QListWidget::item { height: 16px; }"));
  // setItemDelegate() does not take ownership; the list as parent frees the delegate.
  RamowkaCheckListBox->setItemDelegate(new OnAirDelegate(IndeksTeraz, RamowkaCheckListBox));
  connect(RamowkaCheckListBox, &QListWidget::currentRowChanged, this, [this] { RamowkaCheckListBoxClick(); });
  OpisLabel = new QLabel(QStringLiteral("Treść opisu"), this);
  // Plain text shows any markup in a description literally instead of interpreting it.
  OpisLabel->setTextFormat(Qt::PlainText);
  OpisLabel->setWordWrap(true);
  OpisLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  OpisLabel->setGeometry(410, 80, 145, 209);
  UrlLabel = new LinkLabel(QStringLiteral("Zobacz stronę programu"), this);
  // 13 pixels hold Tahoma 8 pt; a taller stand-in font gets its whole height,
  // or its descenders and the underline under the mouse are cut off.
  UrlLabel->setGeometry(411, 296, 139, std::max(13, UrlLabel->fontMetrics().height()));
  connect(UrlLabel, &LinkLabel::clicked, this, &TRamowkaForma::UrlLabelClick);
  auto* hint = new QLabel(
      QStringLiteral("Zaznacz audycję, a odtwarzacz uruchomi się sam o odpowiedniej godzinie"), this);
  hint->setFont(tahoma(9));
  hint->setGeometry(87, 325, 304, 11);
  OkButton = new QPushButton(QStringLiteral("OK"), this);
  OkButton->setGeometry(408, 328, 75, 25);
  OkButton->setDefault(true);
  OkButton->setCursor(Qt::PointingHandCursor);
  AnulujButton = new QPushButton(QStringLiteral("Anuluj"), this);
  AnulujButton->setGeometry(489, 328, 75, 25);
  // An auto-default button becomes the default while it has the focus; with this off, Enter stays
  // with OK.
  AnulujButton->setAutoDefault(false);
  AnulujButton->setCursor(Qt::PointingHandCursor);
  // The marks of the day on show exist only in the list until they are stored, so this comes
  // before accept(). Days left earlier are already in the copy even if the dialog is then
  // cancelled, so the dialog's result tells whether the marks were confirmed.
  connect(OkButton, &QPushButton::clicked, this, [this] {
    ZapamietajZaznaczenia();
    accept();
  });
  connect(AnulujButton, &QPushButton::clicked, this, &QDialog::reject);
}

// The old day's marks are saved first, while WybranyDzien still names that day and the list still
// holds its rows. Signals of the list are blocked during the refill, as clearing it and setting
// the row would otherwise run the selection handler on a half-built list.
void TRamowkaForma::DzienSpeedButtonClick(int day) {
  ZapamietajZaznaczenia();
  const QSignalBlocker blocker(RamowkaCheckListBox);
  RamowkaCheckListBox->clear();
  for (int d = 0; d < 7; ++d) {
    // The buttons are checkable, so clicking the day already shown unchecks its button; setting
    // all seven puts that right.
    DzienSpeedButtons[d]->setChecked(d == day);
  }
  WybranyDzien = day;
  OpisLabel->clear();
  IndeksTeraz = -1;
  const QList<TAudycja>& programmes = m_KopiaRamowki.Dni[day].Audycje;
  // The clock is read once, so the date and the time compared below belong to the same moment even
  // around midnight.
  const QDateTime now = m_clock();
  if (day == dayNumber(now.date())) {
    IndeksTeraz = currentSlot(programmes, secondOfDay(now.time()));
  }
  for (int i = 0; i < programmes.size(); ++i) {
    const TAudycja& a = programmes[i];
    // A start of "08:30:00" is shown as "08:30"; the seconds stay in the copy and go into
    // harmonogram().
    const QString line = a.Start.left(5) + QStringLiteral("  ") +
                         (i == IndeksTeraz ? QStringLiteral("TERAZ! ") : QString()) + a.Tytul;
    // Given the list as parent, the item is appended to it and owned by it. Row i is therefore
    // programme i, which selectedSlot() and ZapamietajZaznaczenia() rely on.
    auto* item = new QListWidgetItem(line, RamowkaCheckListBox);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(a.Zaznaczona ? Qt::Checked : Qt::Unchecked);
  }
  if (RamowkaCheckListBox->count() > 0) {
    RamowkaCheckListBox->setCurrentRow(IndeksTeraz >= 0 ? IndeksTeraz : 0);
  }
  // Called by hand because the signal was blocked; for a day without programmes it hides the link.
  RamowkaCheckListBoxClick();
  RamowkaCheckListBox->setFocus();
}

void TRamowkaForma::ZapamietajZaznaczenia() {
  // A negative day means none has been shown yet, so the list holds nothing to save.
  if (WybranyDzien < 0) {
    return;
  }
  QList<TAudycja>& programmes = m_KopiaRamowki.Dni[WybranyDzien].Audycje;
  for (int i = 0; i < RamowkaCheckListBox->count() && i < programmes.size(); ++i) {
    programmes[i].Zaznaczona = RamowkaCheckListBox->item(i)->checkState() == Qt::Checked;
  }
}

// The pointer leads into m_KopiaRamowki and is meant for immediate use. It is null when no day is
// shown or no row is current, as on an empty day.
const TAudycja* TRamowkaForma::selectedSlot() const {
  const int row = RamowkaCheckListBox->currentRow();
  if (WybranyDzien < 0 || row < 0 || row >= m_KopiaRamowki.Dni[WybranyDzien].Audycje.size()) {
    return nullptr;
  }
  return &m_KopiaRamowki.Dni[WybranyDzien].Audycje[row];
}

void TRamowkaForma::RamowkaCheckListBoxClick() {
  const TAudycja* a = selectedSlot();
  if (!a) {
    UrlLabel->hide();
    return;
  }
  OpisLabel->setText(a->Opis);
  UrlLabel->setToolTip(plaintext::toolTip(a->Link));
  UrlLabel->setVisible(!a->Link.isEmpty());
}

void TRamowkaForma::UrlLabelClick() {
  if (const TAudycja* a = selectedSlot()) {
    links::open(a->Link, links::WebSchemes);
  }
}

// Entries come out by day number, Sunday first, and within a day in programme order. With 08:00:00
// marked on day 1 and 12:30:00 on day 3 the result is "1,08:00:00|3,12:30:00"; with nothing marked
// or kept it is empty.
QString TRamowkaForma::harmonogram() const {
  QStringList entries;
  for (int day = 0; day < 7; ++day) {
    const QList<TAudycja>& programmes = m_KopiaRamowki.Dni[day].Audycje;
    // A day without programmes offered nothing to mark or unmark, so its stored entries are passed
    // on unchanged; otherwise they would be lost. For the other days the marks alone decide.
    if (programmes.isEmpty()) {
      entries << storedEntries(m_stored, day);
      continue;
    }
    for (const TAudycja& a : programmes) {
      if (a.Zaznaczona) {
        entries << QString::number(day) + u',' + a.Start;
      }
    }
  }
  return entries.join(u'|');
}
