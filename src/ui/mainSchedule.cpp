// The schedule in the controller: its refresh timer, the programme row, the
// live reminders and the scheduled start. The decisions are the schedule
// module's; here they meet the window, the tray and the player.

#include "core/metody.h"
#include "core/parametry.h"
#include "core/settings.h"
#include "playback/playbackcontroller.h"
#include "ui/liveUnit.h"
#include "ui/mainUnit.h"
#include "ui/scheduleUnit.h"
#include "ui/tray.h"
#include "ui/widgets/mainview.h"
#include "ui/widgets/plaintext.h"
#include "ui/widgets/traymenu.h"

#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>

namespace {

constexpr int kFirstDownloadMs = 2000;  // ms after start-up
constexpr int kLaterDownloadsMs = 180000;
constexpr int kTickMs = 500;

QString settingsKey() {
  return constants().KluczUstawien;
}

}  // namespace

void TRegulatorForma::createSchedule() {
  ScheduleRefresh::Options config;
  config.AdresRamowki = QUrl(constants().AdresRamowki);
  config.NazwaAgenta = constants().NazwaAgenta;
  const QString folder = KatalogTymczasowy();
  // Without a private folder there is nothing to cache into: every download
  // fails and the command stays off.
  config.cachePath = folder.isEmpty() ? QString() : folder + QStringLiteral("eterion_ramowka.xml");
  config.WersjaRamowki = constants().WersjaRamowki;
  config.harmonogram = [] { return settings::read(settingsKey(), settings::RamowkaHarmonogram); };
  m_schedule = new ScheduleRefresh(std::move(config), this);
  connect(m_schedule, &ScheduleRefresh::availableChanged, m_tray->menu()->RamowkaMenuItem,
          &QAction::setEnabled);
  connect(m_tray, &Tray::scheduleRequested, this, &TRegulatorForma::RamowkaMenuItemClick);
  connect(&m_scheduleTimer, &QTimer::timeout, this, &TRegulatorForma::XmlTimerTimer);
  connect(&m_nowTimer, &QTimer::timeout, this, &TRegulatorForma::TerazTimerTimer);
  connect(&m_scheduledStartTimer, &QTimer::timeout, this, &TRegulatorForma::AudycjaTimerTimer);
  m_scheduleTimer.setInterval(kFirstDownloadMs);
  m_nowTimer.setInterval(kTickMs);
  m_scheduledStartTimer.setInterval(kTickMs);
}

void TRegulatorForma::startScheduleTimers() {
  m_scheduleTimer.start();
  m_nowTimer.start();
  m_scheduledStartTimer.start();
}

void TRegulatorForma::XmlTimerTimer() {
  m_scheduleTimer.setInterval(kLaterDownloadsMs);
  m_schedule->XmlTimerTimer();
}

// The reminder first: its window is modal, and once it closes the row is
// drawn from the model as it is then (a refresh may have replaced it).
void TRegulatorForma::TerazTimerTimer() {
  const LiveReminders::Options config{m_state.PrzypomnieniaNaZywo, m_state.CzasPrzypomnienia};
  const std::optional<Reminder> reminder =
      m_reminders.TerazTimerTimer(m_schedule->model(), QDateTime::currentDateTime(), isPlaying(), config);
  if (reminder)
    askAboutProgramme(*reminder);
  if (!m_state.OknoUkryte && !m_state.Zamykanie)
    showProgrammeRow(findNowAndNext(m_schedule->model().Ramowka, QDateTime::currentDateTime()));
}

void TRegulatorForma::askAboutProgramme(const Reminder& p) {
  if (!isPlaying() && settings::read(settingsKey(), settings::DzwiekNaZywo) == 1) {
    const QString sound = settings::read(settingsKey(), settings::DzwiekNaZywoPlik, SciezkaDzwieku(2));
    if (QFileInfo(sound).isFile())
      m_player->playSound(sound);
  }
  const bool yes = ZapytajOStart(p.time, p.name, p.description, p.presenter);
  m_reminders.reminderClosed();
  if (yes && !isPlaying() && !m_state.Zamykanie)
    PrzelaczOdtwarzanie();
}

void TRegulatorForma::showProgrammeRow(const NowAndNext& row) {
  m_view->TerazLabel->setText(row.nowTitle);
  m_view->TerazLabel->setToolTip(plaintext::toolTip(row.nowHint));
  m_view->TerazOpisLabel->setToolTip(plaintext::toolTip(row.nowHint));
  m_view->TerazOpisLabel->setVisible(row.nowMarkerVisible);
  m_view->NastepnaLabel->setText(row.nextTitle);
  m_view->NastepnaLabel->setToolTip(plaintext::toolTip(row.nextHint));
  m_view->NastepnaOpisLabel->setText(row.nextTime);
  m_view->NastepnaOpisLabel->setToolTip(plaintext::toolTip(row.nextHint));
  m_view->NastepnaOpisLabel->setVisible(row.nextMarkerVisible);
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
  const QString folder = KatalogTymczasowy();
  if (folder.isEmpty())
    return false;
  try {
    return PoprawnyPlikXml(folder + QStringLiteral("eterion_ramowka.xml"));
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
  TRamowkaForma window(m_schedule->model().Ramowka,
                       settings::read(settingsKey(), settings::RamowkaHarmonogram),
                       [] { return QDateTime::currentDateTime(); });
  window.setWindowModality(Qt::WindowModal);
  m_scheduleWindow = &window;
  const bool ok = window.exec() == QDialog::Accepted;
  m_scheduleWindow = nullptr;
  if (!ok || m_state.Zamykanie)
    return;
  settings::write(settingsKey(), settings::RamowkaHarmonogram, window.harmonogram());
  m_state.Harmonogram = settings::read(settingsKey(), settings::RamowkaHarmonogram);
}
