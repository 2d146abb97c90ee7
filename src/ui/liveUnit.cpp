/*
 * Builds the reminder popup from four texts and turns the listener's answer into a bool. The
 * constructor places the controls at fixed positions, then grows the description and puts the
 * window in its corner. The two buttons end the dialog's modal loop, whose result ZapytajOStart
 * compares with Accepted.
 */
#include "ui/liveUnit.h"

#include "ui/widgets/pictures.h"

#include <QLabel>
#include <QPushButton>

namespace {

const QColor kBody(0, 97, 193);
const QColor kPurple(128, 0, 128);
constexpr int kDescriptionWidth = 280;

QString headline(const QString& time, const QString& name) {
  QString text = QStringLiteral("O %godzina% rozpocznie się: %audycja% na żywo w radiu Zefirada");
  // The hour goes in first, so a name holding "%godzina%" stays as it is.
  text.replace(text.indexOf(QStringLiteral("%godzina%")), 9, time);
  // Both placeholders are 9 characters long, hence the 9, and both must stay in the sentence for
  // indexOf to find them. With "18:00" and "Jazz" the text starts "O 18:00 rozpocznie się: Jazz".
  text.replace(text.indexOf(QStringLiteral("%audycja%")), 9, name);
  return text;
}

// An empty description leaves the host's line alone, without the blank line that otherwise
// separates the two.
QString descriptionText(const QString& description, const QString& presenter) {
  const QString host = QStringLiteral("Audycję prowadzi ") + presenter;
  return description.isEmpty() ? host : description + QStringLiteral("\n\n") + host;
}

}  // namespace

TNaZywoForma::TNaZywoForma(const QString& time, const QString& name, const QString& description,
                           const QString& presenter, QWidget* parent)
    : PopupWindow(QStringLiteral("Zbliża się audycja Na Żywo w radio Zefirada"), QSize(381, 184), kBody,
                  parent) {
  auto* logo = new QLabel(body());
  logo->setPixmap(pictures::stationLogo(64, 64));
  logo->setGeometry(10, 20, 64, 64);
  InformacjaLabel = addLabel(QRect(80, 16, 289, 39), headline(time, name), Qt::black, true);
  OpisLabel = addLabel(QRect(80, 58, 49, 13), QStringLiteral("%opis%"), Qt::white, true);
  PotwierdzenieLabel = addLabel(QRect(128, 92, 212, 13),
                                QStringLiteral("Czy rozpocząć odtwarzanie już teraz?"), Qt::black, true);
  TakButton = addButton(QRect(264, 119, 49, 25), QStringLiteral("&Tak"), kPurple);
  NieButton = addButton(QRect(320, 119, 49, 25), QStringLiteral("&Nie"), kPurple);
  // The controls below the description are passed by pointer, so they must be made before this
  // call.
  growFor(OpisLabel, descriptionText(description, presenter), kDescriptionWidth,
          {PotwierdzenieLabel, TakButton, NieButton});
  placeInCorner();
  connect(TakButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(NieButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool ZapytajOStart(const QString& time, const QString& name, const QString& description,
                   const QString& presenter, QWidget* parent) {
  TNaZywoForma window(time, name, description, presenter, parent);
  // Blocks until the window closes; any ending other than "&Tak" gives false.
  return window.exec() == QDialog::Accepted;
}
