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
//   mainFeeds.cpp     the podcast feed timer
//   mainSettings.cpp  the settings window
// Everything here runs on the main thread.

#include "core/startup.h"
#include "ui/controllerstate.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class GlobalHotKey;
class MainView;
class PlaybackController;
class TInformacjeForma;
class TSpectrum;
class Tray;
class TUstawieniaForma;

class TRegulatorForma : public QWidget {
  Q_OBJECT
public:
  explicit TRegulatorForma(QWidget* parent = nullptr);
  // Runs FormDestroy when FormCreate has completed.
  ~TRegulatorForma() override;

  // The start-up sequence. `argumenty` are the program's arguments, its name
  // first. False when the program must end at once (wrong audio engine).
  bool FormCreate(const QStringList& argumenty);
  // "&Zakończ", the session's end and the termination signals: a real exit.
  void ZakonczMenuItemClick();
  // The playback toggle; every start and stop goes through it.
  void PrzelaczOdtwarzanie();
  // Shows or hides the main window.
  void RegulacjaMenuItemClick();
  // The skin by name, hue and saturation (also the settings' live preview).
  void UstawSkore(const QString& nazwa, int odcien, int nasycenie);
  // "&Ustawienia...": opens the settings window, or closes it as "Anuluj"
  // when it is open (mainSettings.cpp).
  void UstawieniaMenuItemClick();
  // Keeps the windows on top of the others, or not.
  void setOnTop(bool onTop);

  const ControllerState& stan() const { return m_stan; }
  const QTimer& startTimer() const { return m_startTimer; }
  const QTimer& rssTimer() const { return m_rssTimer; }
  MainView* Widok() const { return m_widok; }
  Tray* tray() const { return m_tray; }
  // Created by FormCreate.
  PlaybackController* Odtwarzacz() const { return m_odtwarzacz; }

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
  void handleSwitch(const QString& przelacznik);
  void countStart();
  void StartTimerTimer();
  void saveOnExit();
  void closeModalWindows();
  void openAboutWindow();

  // mainLayout.cpp
  void createControls();
  void connectWindow();
  void installEscapeHook();
  void hideWindow();
  void showPlayingState(bool odtwarzanie);
  void showScrollingText(const QString& tekst);
  void updateTimers();
  void applySkin();
  void StartStopSpeedButtonMouseUp();
  void KopiujMenuItemClick();
  void sSkinProviderTitleButtons0MouseUp();
  void VisTimerTimer();

  // mainPlayback.cpp
  void createPlayer();
  void createSpectrum();
  bool isPlaying() const;
  bool InicjujDzwiek();
  void SluchanieTimerTimer();
  void RegulatorTrackBarChange(int pozycja);
  void releaseSound();

  // mainFeeds.cpp
  void RssTimerTimer();

  ControllerState m_stan;
  UstawieniaStartowe m_ustawienia;  // the settings read at start-up

  QTimer m_startTimer;      // StartTimer: once, after an autostart with "/s"
  QTimer m_rssTimer;        // RssTimer: the podcast feed check
  QTimer m_visTimer;        // VisTimer: the spectrum, only while playing and shown
  QTimer m_sluchanieTimer;  // SluchanieTimer: the listening time, every second

  // Subsystems, children of the window. A new one gets a member here and its
  // connections in wireSubsystems().
  Tray* m_tray = nullptr;
  GlobalHotKey* m_hotKey = nullptr;
  PlaybackController* m_odtwarzacz = nullptr;
  MainView* m_widok = nullptr;                  // the window's controls
  TSpectrum* m_widmo = nullptr;                 // Widmo; owned, deleted at FormDestroy
  bool m_created = false;                       // FormCreate has run to its end
  QPointer<TInformacjeForma> m_oknoInformacji;  // the about window while it is open
  // The settings window while UstawieniaMenuItemClick shows it; the flag
  // that it is open.
  TUstawieniaForma* m_ustawieniaForma = nullptr;
};

// Logs, once per name, that a step reached a part of the program that is
// not there yet.
void notBuiltYet(const char* step);
