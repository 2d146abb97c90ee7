#pragma once
// TRegulatorForma: the controller of the whole program and its main window.
// It owns the run-long state, the timers and the subsystems, and wires them
// to its widgets; the work itself is done by the subsystems' own classes.
//
// The class is split over several files, one per concern:
//   mainUnit.cpp      start-up, closing and shut-down (FormCreate,
//                     FormCloseQuery, FormDestroy), the hot key, StartTimer
//   mainLayout.cpp    the window's controls, the tray icon and its balloons,
//                     showing and hiding, the skin, the about window
//   mainPlayback.cpp  playback wiring: the audio engine, PrzelaczOdtwarzanie,
//                     the spectrum renderer
//   mainFeeds.cpp     the podcast feed timer
// Everything here runs on the main thread.

#include "core/startup.h"

#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class GlobalHotKey;
class PlaybackController;
namespace audio {
class Engine;
}
class MainView;
class TSpectrum;
class TrayMenu;
namespace zasobnik {
class TrayIcon;
}

class TRegulatorForma : public QWidget {
  Q_OBJECT
public:
  enum class IkonaDymka { Informacja = 1, Blad = 3 };

  explicit TRegulatorForma(QWidget* parent = nullptr);
  // Runs FormDestroy when FormCreate has completed.
  ~TRegulatorForma() override;

  // The start-up sequence. `argumenty` are the program's arguments, its name
  // first. False when the program must end at once (wrong audio engine).
  bool FormCreate(const QStringList& argumenty);

  // "&Zakończ", the session's end and the termination signals: a real exit.
  void ZakonczMenuItemClick();

  // The playback toggle; every start and stop goes through it
  // (mainPlayback.cpp).
  void PrzelaczOdtwarzanie();

  // Shows a balloon titled with the program's name for SekundyPodpowiedzi
  // seconds (mainLayout.cpp).
  void PokazDymek(const QString& tekst, IkonaDymka ikona);

  // ---- The window and the tray (mainLayout.cpp) ----
  // The tray icon's hint (cut to 127 characters by the tray).
  void UstawPodpowiedzIkony(const QString& tekst);
  // The window's side of PokazStanOdtwarzania: the button's picture, the tray
  // icon, the status label, the menu, the spectrum and the scrolling text.
  void PokazStanOkna(bool odtwarzanie);
  // Show or hide the main window.
  void RegulacjaMenuItemClick();
  // The skin by name, hue and saturation (also the settings' live preview).
  void UstawSkore(const QString& nazwa, int odcien, int nasycenie);
  MainView* Widok() const { return m_widok; }
  TrayMenu* Menu() const { return MainMenu; }
  zasobnik::TrayIcon* IkonaZasobnika() const { return CoolTrayIcon; }

  // ---- Run-long state (main thread only) ----
  bool OknoUkryte = true;              // the window is hidden to the tray
  bool Zamykanie = false;              // a real exit was requested
  bool ZawszeNaWierzchu = false;       // the windows stay on top
  bool KlikniecieIkony = false;        // a single tray click awaits its delay
  bool OknoInformacjiOtwarte = false;  // the about window is open
  int SekundySluchania = 0;            // total listening time, seconds
  int SekundyPodpowiedzi = 0;          // balloon display time, seconds
  QString NapisDomyslny;               // the scrolling text at rest
  QString AgentSieciowy;               // agent text for the audio engine
  bool ZapisStatusow = false;          // append statuses to PlikStatusow
  QString PlikStatusow;                // the status log's path
  QString Harmonogram;                 // programmes marked for the scheduled start
  bool PrzypomnieniaNaZywo = false;    // remind of live programmes
  int CzasPrzypomnienia = 0;           // seconds before a live programme
  WId UchwytOknaGlownego = 0;          // the native window

  // Settings read at start-up, with their defaults.
  UstawieniaStartowe Ustawienia;

  // ---- Timers owned by the controller ----
  QTimer StartTimer;      // once, after an autostart with "/s"
  QTimer RssTimer;        // the podcast feed check
  QTimer RegulatorTimer;  // the single-click delay on the tray icon
  QTimer SchowajTimer;    // hides a balloon after SekundyPodpowiedzi
  QTimer VisTimer;        // the spectrum, only while playing and shown
  QTimer SluchanieTimer;  // the listening time, every second

  // The player (mainPlayback.cpp); created with the first InicjujDzwiek.
  PlaybackController* Odtwarzacz() const { return m_odtwarzacz; }

protected:
  // FormCloseQuery: hides unless Zamykanie is set; then saves and quits.
  void closeEvent(QCloseEvent* event) override;
  // Keeps the window out of the taskbar each time it is shown.
  void showEvent(QShowEvent* event) override;

private:
  // mainUnit.cpp
  void FormDestroy();
  void UmiescOkno();
  bool SprawdzWersjeSilnika();
  void ZarejestrujGoracyKlawisz();
  void ObsluzPrzelacznik(const QString& przelacznik);
  void PodniesLicznik();
  void StartTimerTimer();
  void ZapiszPrzyZamykaniu();
  void ZamknijOknaModalne();

  // mainLayout.cpp
  void UtworzKontrolki();
  void InstalujHakEscape();
  void ZastosujNaWierzchu();
  void PokazNapisPrzewijany(const QString& tekst);
  void SchowajOkno();
  void OtworzOknoInformacji();
  void ZastosujSkore();
  void PolaczZasobnik();
  void PolaczMenu();
  void PolaczOkno();
  void CoolTrayIconMouseDown();
  void CoolTrayIconClick();
  void CoolTrayIconDblClick();
  void RegulatorTimerTimer();
  void CoolTrayIconBalloonHintShow();
  void SchowajTimerTimer();
  void StartStopSpeedButtonMouseUp();
  void KopiujMenuItemClick();
  void ChatMenuItemClick();
  void ZadzwonMenuItemClick();
  void sSkinProviderTitleButtons0MouseUp();
  void VisTimerTimer();
  void UstawTimery();

  // mainPlayback.cpp
  void UtworzOdtwarzacz();
  void SluchanieTimerTimer();
  void UtworzWidmo();
  // What the window reads from the player.
  bool OdtwarzanieWlaczone() const;                         // Odtwarzanie
  std::optional<float> GlosnoscStrumienia() const;          // the stream's volume, 0..1
  bool WidmoStrumienia(std::array<float, 512>& fft) const;  // false unless sound is heard
  QString BiezacyStatusTekst() const;                       // BiezacyStatus
  void RegulatorTrackBarChange(int pozycja);
  bool InicjujDzwiek();
  void ZwolnijDzwiek();
  void ZwolnijWidmo();

  // mainFeeds.cpp
  void RssTimerTimer();

  GlobalHotKey* m_goracyKlawisz = nullptr;
  MainView* m_widok = nullptr;  // the window's controls
  TrayMenu* MainMenu = nullptr;
  zasobnik::TrayIcon* CoolTrayIcon = nullptr;
  TSpectrum* Widmo = nullptr;
  std::shared_ptr<audio::Engine> m_silnik;     // shared with the connection thread
  PlaybackController* m_odtwarzacz = nullptr;  // child of the window
  bool m_utworzona = false;                    // FormCreate has run to its end
};

// Logs, once per name, that a step reached a part of the program that is
// not there yet.
void NieZbudowane(const char* krok);
