/*
 * Puts up a modal notice with two buttons and disposes of it once it is answered. The static entry
 * point builds the window and runs it; the constructor lays out the logo, labels and buttons and
 * connects both buttons to slots that end the modal loop.
 */
#include "ui/rssUnit.h"

#include "platform/system/links.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

const QColor kRed(255, 0, 0);

// The station's logo, 60 x 38: its name on a dark badge.
QPixmap zefiradaLogo() {
  QPixmap pixmap(60, 38);
  // A new pixmap's pixels are undefined until filled; transparent also keeps the corners outside
  // the rounded badge see-through.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(20, 20, 20));
  p.drawRoundedRect(QRectF(0.5, 0.5, 59, 37), 6, 6);
  p.setBrush(kRed);
  p.drawEllipse(QRectF(6, 7, 8, 8));
  QFont font = PopupWindow::noticeFont(true);
  font.setPixelSize(11);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 14, 60, 20), Qt::AlignCenter, QStringLiteral("Zefirada"));
  return pixmap;
}

}  // namespace

// exec() blocks until a button or the window's closing ends it, so the delete is reached only
// then. The window has no parent that would free it.
void TRssForma::PokazNowaAudycje(const QString& link, const QString& title) {
  auto* window = new TRssForma(link, title);
  window->exec();
  delete window;
}

TRssForma::TRssForma(const QString& link, const QString& title, QWidget* parent)
    : PopupWindow(QStringLiteral("Nowa audycja offline w radio Zefirada"), designSize, Qt::white, parent),
      m_link(link) {
  auto* logo = new QLabel(body());
  logo->setPixmap(zefiradaLogo());
  logo->setGeometry(16, 19, 60, 38);
  m_opis = addLabel(QRect(96, 18, 49, 13), QStringLiteral("%opis%"), Qt::black, true);
  m_potwierdzenie =
      addLabel(QRect(120, 64, 165, 13), QStringLiteral("Czy chcesz teraz pobrać plik?"), Qt::black, true);
  m_tak = addButton(QRect(200, 90, 49, 25), QStringLiteral("&Tak"), kRed);
  m_nie = addButton(QRect(256, 90, 49, 25), QStringLiteral("&Nie"), kRed);
  growFor(m_opis, title, 210, {m_potwierdzenie, m_tak, m_nie});
  placeInCorner();
  connect(m_tak, &QPushButton::clicked, this, &TRssForma::TakButtonClick);
  connect(m_nie, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

// The link is opened before accept() ends the modal loop, after which PokazNowaAudycje() deletes
// this window.
void TRssForma::TakButtonClick() {
  links::open(m_link, links::WebSchemes);
  accept();
}
