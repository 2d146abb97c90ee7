#include "ui/liveUnit.h"

#include "ui/widgets/pictures.h"

#include <QLabel>
#include <QPushButton>

namespace {

const QColor kBody(0, 97, 193);
const QColor kPurple(128, 0, 128);
constexpr int kOpisWidth = 280;

QString informacja(const QString& godzina, const QString& nazwa) {
  QString text = QStringLiteral("O %godzina% rozpocznie się: %audycja% na żywo w radiu Zefirada");
  // The hour goes in first, so a name holding "%godzina%" stays as it is.
  text.replace(text.indexOf(QStringLiteral("%godzina%")), 9, godzina);
  text.replace(text.indexOf(QStringLiteral("%audycja%")), 9, nazwa);
  return text;
}

QString opisText(const QString& opis, const QString& prowadzacy) {
  const QString host = QStringLiteral("Audycję prowadzi ") + prowadzacy;
  return opis.isEmpty() ? host : opis + QStringLiteral("\n\n") + host;
}

}  // namespace

TNaZywoForma::TNaZywoForma(const QString& godzina, const QString& nazwa, const QString& opis,
                           const QString& prowadzacy, QWidget* parent)
    : PopupWindow(QStringLiteral("Zbliża się audycja Na Żywo w radio Zefirada"), QSize(381, 184), kBody,
                  parent) {
  auto* logo = new QLabel(body());
  logo->setPixmap(pictures::stationLogo(64, 64));
  logo->setGeometry(10, 20, 64, 64);
  InformacjaLabel = addLabel(QRect(80, 16, 289, 39), informacja(godzina, nazwa), Qt::black, true);
  OpisLabel = addLabel(QRect(80, 58, 49, 13), QStringLiteral("%opis%"), Qt::white, true);
  PotwierdzenieLabel = addLabel(QRect(128, 92, 212, 13),
                                QStringLiteral("Czy rozpocząć odtwarzanie już teraz?"), Qt::black, true);
  TakButton = addButton(QRect(264, 119, 49, 25), QStringLiteral("&Tak"), kPurple);
  NieButton = addButton(QRect(320, 119, 49, 25), QStringLiteral("&Nie"), kPurple);
  growFor(OpisLabel, opisText(opis, prowadzacy), kOpisWidth, {PotwierdzenieLabel, TakButton, NieButton});
  placeInCorner();
  connect(TakButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(NieButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool ZapytajOStart(const QString& godzina, const QString& nazwa, const QString& opis,
                   const QString& prowadzacy, QWidget* parent) {
  TNaZywoForma window(godzina, nazwa, opis, prowadzacy, parent);
  return window.exec() == QDialog::Accepted;
}
