#pragma once
// TRegulatorForma: the program's controller and its main window. It owns the
// subsystems (the tray, the player; next the schedule, the feeds and the
// other windows), connects them, and keeps the run-long state; the work is
// done by the subsystems' own classes.
//
// The class is split over several files, one per concern:
//   mainUnit.cpp      start-up, closing and shut-down (FormCreate,
//                     FormCloseQuery, FormDestroy), wiring the subsystems
//   mainLayout.cpp    the window: showing and hiding, the controls, the
//                     skin, the spectrum's timer
//   mainPlayback.cpp  the player: PrzelaczOdtwarzanie, the listening time,
//                     the volume and the spectrum
//   mainFeeds.cpp     the podcast feed watcher and the update check, with
//                     their windows
//   mainSchedule.cpp  the schedule's refresh, the programme row, the live
//                     reminders and the scheduled start
//   mainSettings.cpp  the settings window
// Everything here runs on the main thread.

#include "core/exacttimer.h"
#include "core/startup.h"
#include "schedule/harmonogram.h"
#include "schedule/odswiezanie.h"
#include "schedule/teraz.h"
#include "ui/controllerstate.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class FeedWatcher;
class GlobalHotKey;
class HeadStart;
class QDialog;
class MainView;
class MediaControls;
class NetworkWatcher;
class PlaybackController;
class SleepWatcher;
class TInformacjeForma;
class TSpectrum;
class Tray;
class TUstawieniaForma;
class UpdateChecker;
struct UpdateOffer;

class TRegulatorForma : public QWidget {
  Q_OBJECT
public:
  explicit TRegulatorForma(QWidget* parent = nullptr);
  // Runs FormDestroy when FormCreate has completed.
  ~TRegulatorForma() override;

  // Work for the autostart begun at launch; the player takes it over.
  void setHeadStart(std::shared_ptr<HeadStart> headStart) { m_headStart = std::move(headStart); }
  // The start-up sequence. `arguments` are the program's arguments, its name
  // first. False when the program must end at once (wrong audio engine).
  bool FormCreate(const QStringList& arguments);
  // "&Zakończ", the session's end and the termination signals: a real exit.
  void ZakonczMenuItemClick();
  // The playback toggle; every start and stop goes through it.
  void PrzelaczOdtwarzanie();
  // Shows or hides the main window.
  void RegulacjaMenuItemClick();
  // The skin by name, hue and saturation (also the settings' live preview).
  void setSkin(const QString& name, int hue, int saturation);
  // "&Ustawienia...": opens the settings window, or closes it as "Anuluj"
  // when it is open (mainSettings.cpp).
  void UstawieniaMenuItemClick();
  // Keeps the windows on top of the others, or not.
  void setOnTop(bool onTop);

  const ControllerState& state() const { return m_state; }
  const QTimer& startTimer() const { return m_startTimer; }
  const QTimer& rssTimer() const { return m_rssTimer; }
  const ScheduleRefresh* schedule() const { return m_schedule; }
  MainView* view() const { return m_view; }
  Tray* tray() const { return m_tray; }
  // Created by FormCreate.
  PlaybackController* player() const { return m_player; }
  UpdateChecker* updates() const { return m_updates; }

protected:
  // FormCloseQuery: hides unless Zamykanie is set; then saves and quits.
  void closeEvent(QCloseEvent* event) override;
  // Keeps the window out of the taskbar each time it is shown.
  void showEvent(QShowEvent* event) override;

private:
  // mainUnit.cpp
  void wireSubsystems();
  void FormDestroy();
  void placeWindow();
  bool engineVersionMatches();
  void registerHotKey();
  void showHotKeyRefused();
  void handleSwitch(const QString& cmdSwitch);
  void StartTimerTimer();
  void saveOnExit();
  void closeModalWindows();
  void openAboutWindow();

  // mainLayout.cpp
  void createControls();
  void connectWindow();
  void installEscapeHook();
  void hideWindow();
  void showPlayingState(bool playing);
  void showScrollingText(const QString& text);
  void updateTimers();
  void applySkin();
  void StartStopSpeedButtonMouseUp();
  void KopiujMenuItemClick();
  void sSkinProviderTitleButtons0MouseUp();
  void VisTimerTimer();

  // mainPlayback.cpp
  void createPlayer();
  void createSpectrum();
  void followSpectrum();
  bool isPlaying() const;
  bool InicjujDzwiek();
  void SluchanieTimerTimer();
  void RegulatorTrackBarChange(int position);
  void releaseSound();

  // mainFeeds.cpp
  void createFeeds();
  void RssTimerTimer();
  void playNoticeSound(const QString& path);
  void showUpdateOffer(const UpdateOffer& offer);

  // mainSchedule.cpp
  void createSchedule();
  void startScheduleTimers();
  void XmlTimerTimer();
  void TerazTimerTimer();
  void askAboutProgramme(const Reminder& reminder);
  void showProgrammeRow(const NowAndNext& row);
  void AudycjaTimerTimer();
  void RamowkaMenuItemClick();

  ControllerState m_state;
  StartupSettings m_startup;  // the settings read at start-up

  ExactTimer m_startTimer;           // StartTimer: once, after an autostart with "/s"
  ExactTimer m_rssTimer;             // RssTimer: the podcast feed check
  ExactTimer m_listeningTimer;       // SluchanieTimer: the listening time, every second
  ExactTimer m_scheduleTimer;        // XmlTimer: the schedule's download, 2 s then 3 min
  ExactTimer m_nowTimer;             // TerazTimer: now and next, the live reminders
  ExactTimer m_scheduledStartTimer;  // AudycjaTimer: the scheduled start

  // Subsystems, children of the window. A new one gets a member here and its
  // connections in wireSubsystems().
  Tray* m_tray = nullptr;
  GlobalHotKey* m_hotKey = nullptr;
  MediaControls* m_media = nullptr;     // media keys and the desktop's player controls
  SleepWatcher* m_sleep = nullptr;      // the system's sleep, for the player
  NetworkWatcher* m_network = nullptr;  // the network's loss and return, for the player
  PlaybackController* m_player = nullptr;
  MainView* m_view = nullptr;             // the window's controls
  ScheduleRefresh* m_schedule = nullptr;  // the schedule model and its refresh
  LiveReminders m_reminders;
  ScheduledStart m_scheduledStart;
  QDialog* m_scheduleWindow = nullptr;       // the open schedule window (RamowkaOtwarta)
  FeedWatcher* m_feeds = nullptr;            // made by FormCreate
  UpdateChecker* m_updates = nullptr;        // made by FormCreate; owns AktualizacjeTimer
  TSpectrum* m_spectrum = nullptr;           // Widmo; owned, deleted at FormDestroy
  bool m_created = false;                    // FormCreate has run to its end
  QPointer<TInformacjeForma> m_aboutWindow;  // the about window while it is open
  // The settings window while UstawieniaMenuItemClick shows it; the flag
  // that it is open.
  TUstawieniaForma* m_settingsWindow = nullptr;
  // The autostart's work begun at launch, until the player takes it.
  std::shared_ptr<HeadStart> m_headStart;
};

// Logs, once per name, that a step reached a part of the program that is
// not there yet.
void notBuiltYet(const char* step);
