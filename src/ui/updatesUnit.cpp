/*
 * Offers a new version and, on "&Tak", turns the same window into a progress display.
 * TakButtonClick() rearranges the labels and starts an InstallerDownload, whose percentages go
 * straight to the bar and whose outcome goes to onFinished(). That either closes the window at
 * once or first asks, through ask(), whether to open the home page. "&Nie" closes with Rejected,
 * while every outcome of a download closes with Accepted.
 */
#include "ui/updatesUnit.h"

#include "platform/system/links.h"
#include "ui/widgets/pictures.h"

#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

namespace {

const QColor kGreen(0, 128, 0);
const QColor kNavy(0, 0, 128);

}  // namespace

TAktualizacjeForma::TAktualizacjeForma(UpdateWindowTexts texts, UpdateOffer offer, QWidget* parent)
    : PopupWindow(QStringLiteral("Nowa wersja odtwarzacza Eterofon"), designSize, kGreen, parent),
      m_texts(std::move(texts)),
      m_offer(std::move(offer)) {
  auto* logo = new QLabel(body());
  logo->setPixmap(pictures::trayIcon(1).pixmap(64, 64));
  logo->setGeometry(8, 14, 64, 64);
  m_powiadomienie =
      addLabel(QRect(80, 15, 337, 49),
               QStringLiteral("Pojawiła się już nowa wersja programu Eterofon. Czy chcesz dokonać "
                              "samoczynnej aktualizacji programu?"),
               Qt::black, true);
  m_wylaczenie = addLabel(QRect(80, 63, 337, 34),
                          QStringLiteral("Aby wyłączyć powiadomienia o nowych wersjach programu, odznacz "
                                         "odpowiednią opcję w oknie Ustawień."),
                          Qt::white, true);
  m_progress = new QProgressBar(body());
  // The range matches the percentages that percentChanged delivers to setValue() unconverted.
  m_progress->setRange(0, 100);
  m_progress->setValue(0);
  m_progress->setAlignment(Qt::AlignCenter);
  m_progress->setGeometry(80, 64, 337, 25);
  // name() gives the colour as "#rrggbb", here "#008000", which the style sheet takes for the
  // background.
  m_progress->setStyleSheet(
      QStringLiteral("QProgressBar { background: %1; border: 1px solid black; color: white; }"
                     "QProgressBar::chunk { background: black; }")
          .arg(kGreen.name()));
  // The bar lies over the m_wylaczenie label, so it stays hidden until TakButtonClick() has moved
  // that label down.
  m_progress->hide();
  m_tak = addButton(QRect(312, 103, 49, 25), QStringLiteral("&Tak"), kNavy);
  m_nie = addButton(QRect(368, 103, 49, 25), QStringLiteral("&Nie"), kNavy);
  placeInCorner();
  connect(m_tak, &QPushButton::clicked, this, &TAktualizacjeForma::TakButtonClick);
  connect(m_nie, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void TAktualizacjeForma::TakButtonClick() {
  // With both buttons gone, a second click cannot start another download, and their row at y 103
  // is free for the status line.
  m_tak->hide();
  m_nie->hide();
  m_powiadomienie->setText(
      QStringLiteral("Trwa aktualizacja programu, proszę poczekać na zakończenie operacji. "
                     "Po zainstalowaniu nowej wersji, program uruchomi się ponownie."));
  // palette() returns a const reference, so a copy is changed and set back.
  QPalette palette = m_wylaczenie->palette();
  palette.setColor(QPalette::WindowText, Qt::yellow);
  m_wylaczenie->setPalette(palette);
  // Moves the label from y 63 to 110, clear of the bar, which covers y 64 to 88.
  m_wylaczenie->setGeometry(m_wylaczenie->x(), 110, m_wylaczenie->width(), 15);
  m_wylaczenie->setText(QStringLiteral("Pobieram nową wersję programu..."));
  m_progress->show();
  // The window is the download's parent, so the download is destroyed with it at the latest.
  auto* download = new InstallerDownload(m_texts.installer, m_offer, this);
  connect(download, &InstallerDownload::percentChanged, m_progress, &QProgressBar::setValue);
  connect(download, &InstallerDownload::finished, this, &TAktualizacjeForma::onFinished);
  download->start();
}

void TAktualizacjeForma::onFinished(InstallerDownload::Outcome outcome) {
  using Outcome = InstallerDownload::Outcome;
  // Outcomes other than these two ask nothing and go straight to accept().
  if (outcome == Outcome::Rejected)
    ask(QStringLiteral(
            "Wystąpił błąd podczas próby aktualizacji programu. Spróbuj ponownie za kilka minut lub "
            "udaj się na stronę domową programu, aby zainstalować program za pomocą instalatora. Czy "
            "chcesz przejść teraz na stronę domową programu?"),
        QStringLiteral("Błąd podczas pobierania inforamcji o aktualizacjach programu Eterofon"));
  else if (outcome == Outcome::ConnectionFailed)
    ask(QStringLiteral("Nie można utworzyć połączenia z serwerem. Czy chcesz przejść na stronę programu, aby "
                       "pobrać wersję instalacyjną?"),
        QStringLiteral("Brak połączenia z serwerem"));
  // Reached only after the question is answered, since ask() blocks in exec(); the window stays
  // open behind it until then.
  accept();
}

void TAktualizacjeForma::ask(const QString& text, const QString& caption) {
  // Must come before exec(), which does not return until the box is closed.
  Q_EMIT failureShown(caption);
  QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No);
  box.setDefaultButton(QMessageBox::Yes);
  if (box.exec() == QMessageBox::Yes)
    links::open(m_texts.adresStronyProgramu, links::WebSchemes);
}
