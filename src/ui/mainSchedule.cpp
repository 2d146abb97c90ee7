// The schedule in the controller: its refresh timer, the programme row, the
// live reminders and the scheduled start. The decisions are the schedule
// module's; here they meet the window, the tray and the player.

#include "core/metody.h"
#include "core/parametry.h"
#include "core/rejestr.h"
#include "core/settings.h"
#include "playback/playbackcontroller.h"
#include "ui/liveUnit.h"
#include "ui/mainUnit.h"
#include "ui/scheduleUnit.h"
#include "ui/tray.h"
#include "ui/widgets/mainview.h"
#include "ui/widgets/traymenu.h"

#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>

namespace {

constexpr int kPierwszePobranie = 2000;  // ms after start-up
constexpr int kKolejnePobrania = 180000;
constexpr int kTakt = 500;

QString settingsKey() {
  return constants().KluczUstawien;
}

// Titles come from the station: a hint shows them as text, never as markup.
QString plainHint(const QString& text) {
  return text.isEmpty() ? QString() : QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}

}  // namespace

void TRegulatorForma::createSchedule() {
  OdswiezanieRamowki::Ustawienia ustawienia;
  ustawienia.AdresRamowki = QUrl(constants().AdresRamowki);
  ustawienia.NazwaAgenta = constants().NazwaAgenta;
  const QString katalog = KatalogTymczasowy();
  // Without a private folder there is nothing to cache into: every download
  // fails and the command stays off.
  ustawienia.plik = katalog.isEmpty() ? QString() : katalog + QStringLiteral("eterion_ramowka.xml");
  ustawienia.WersjaRamowki = constants().WersjaRamowki;
  ustawienia.harmonogram = [] { return settings::read(settingsKey(), settings::RamowkaHarmonogram); };
  m_schedule = new OdswiezanieRamowki(std::move(ustawienia), this);
  connect(m_schedule, &OdswiezanieRamowki::dostepnaChanged, m_tray->menu()->RamowkaMenuItem,
          &QAction::setEnabled);
  connect(m_tray, &Tray::scheduleRequested, this, &TRegulatorForma::RamowkaMenuItemClick);
  connect(&m_scheduleTimer, &QTimer::timeout, this, &TRegulatorForma::XmlTimerTimer);
  connect(&m_nowTimer, &QTimer::timeout, this, &TRegulatorForma::TerazTimerTimer);
  connect(&m_scheduledStartTimer, &QTimer::timeout, this, &TRegulatorForma::AudycjaTimerTimer);
  m_scheduleTimer.setInterval(kPierwszePobranie);
  m_nowTimer.setInterval(kTakt);
  m_scheduledStartTimer.setInterval(kTakt);
  for (QLabel* label : {m_view->TerazLabel, m_view->NastepnaLabel})
    label->setTextFormat(Qt::PlainText);
}

void TRegulatorForma::startScheduleTimers() {
  m_scheduleTimer.start();
  m_nowTimer.start();
  m_scheduledStartTimer.start();
}

void TRegulatorForma::XmlTimerTimer() {
  m_scheduleTimer.setInterval(kKolejnePobrania);
  m_schedule->XmlTimerTimer();
}

// The reminder first: its window is modal, and once it closes the row is
// drawn from the model as it is then (a refresh may have replaced it).
void TRegulatorForma::TerazTimerTimer() {
  const PrzypomnieniaNaZywo::Ustawienia ustawienia{m_state.PrzypomnieniaNaZywo, m_state.CzasPrzypomnienia};
  const std::optional<Przypomnienie> przypomnienie =
      m_reminders.TerazTimerTimer(m_schedule->model(), QDateTime::currentDateTime(), isPlaying(), ustawienia);
  if (przypomnienie)
    ZapytajOAudycje(*przypomnienie);
  if (!m_state.OknoUkryte && !m_state.Zamykanie)
    showProgrammeRow(terazINastepna(m_schedule->model().Ramowka, QDateTime::currentDateTime()));
}

void TRegulatorForma::ZapytajOAudycje(const Przypomnienie& p) {
  if (!isPlaying() && settings::read(settingsKey(), settings::DzwiekNaZywo) == 1) {
    const QString plik = settings::read(settingsKey(), settings::DzwiekNaZywoPlik, SciezkaDzwieku(2));
    if (QFileInfo(plik).isFile())
      m_player->playSound(plik);
  }
  const bool tak = ZapytajOStart(p.godzina, p.nazwa, p.opis, p.prowadzacy);
  m_reminders.zamknieto();
  if (tak && !isPlaying() && !m_state.Zamykanie)
    PrzelaczOdtwarzanie();
}

void TRegulatorForma::showProgrammeRow(const TerazNastepna& row) {
  m_view->TerazLabel->setText(row.terazTytul);
  m_view->TerazLabel->setToolTip(plainHint(row.terazPodpowiedz));
  m_view->TerazOpisLabel->setToolTip(plainHint(row.terazPodpowiedz));
  m_view->TerazOpisLabel->setVisible(row.widoczne);
  m_view->NastepnaLabel->setText(row.nastepnaTytul);
  m_view->NastepnaLabel->setToolTip(plainHint(row.nastepnaPodpowiedz));
  m_view->NastepnaOpisLabel->setText(row.nastepnaGodzina);
  m_view->NastepnaOpisLabel->setToolTip(plainHint(row.nastepnaPodpowiedz));
  m_view->NastepnaOpisLabel->setVisible(row.widoczne);
}

void TRegulatorForma::AudycjaTimerTimer() {
  if (!m_scheduledStart.AudycjaTimerTimer(m_state.Harmonogram, QDateTime::currentDateTime(), isPlaying()))
    return;
  // Shown whether balloons are on or off.
  m_tray->showBalloon(QStringLiteral("Uruchamiam zaplanowaną audycję"), zasobnik::BalloonIcon::Information);
  PrzelaczOdtwarzanie();
}

namespace {

// Whether the cached schedule is there, readable and well-formed.
bool cachedScheduleUsable() {
  const QString katalog = KatalogTymczasowy();
  if (katalog.isEmpty())
    return false;
  try {
    return PoprawnyPlikXml(katalog + QStringLiteral("eterion_ramowka.xml"));
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

// Chosen again while the window is open, the command closes it as
// cancelled. The window blocks no other window, so the tray menu keeps
// working while it is open.
void TRegulatorForma::RamowkaMenuItemClick() {
  if (m_scheduleWindow) {
    m_scheduleWindow->reject();
    return;
  }
  if (!cachedScheduleUsable()) {
    QMessageBox::warning(
        nullptr, QStringLiteral("Brak danych"),
        QStringLiteral("Niestety, nie można wczytać ramówki. Ponowne uruchomienie programu może "
                       "rozwiązać ten problem"));
    return;
  }
  TRamowkaForma okno(m_schedule->model().Ramowka, settings::read(settingsKey(), settings::RamowkaHarmonogram),
                     QDateTime::currentDateTime());
  okno.setWindowModality(Qt::WindowModal);
  m_scheduleWindow = &okno;
  const bool ok = okno.exec() == QDialog::Accepted;
  m_scheduleWindow = nullptr;
  if (!ok || m_state.Zamykanie)
    return;
  ZapiszTekst(settingsKey(), QString::fromLatin1(settings::RamowkaHarmonogram.name), okno.harmonogram());
  m_state.Harmonogram = settings::read(settingsKey(), settings::RamowkaHarmonogram);
}
