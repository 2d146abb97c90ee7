#pragma once
// The player: turns a start into a playing station and a stop into silence,
// finds the stream's address (playlist, else the service document), connects
// and buffers on a thread of its own, reports every step as texts for the
// tray, the balloons and the scrolling text, logs the statuses, counts the
// listening time and applies the volume. It needs no widgets: the main window
// owns it, connects its signals to the tray and the widgets, and forwards the
// start/stop button, the hot key, the timers and the volume slider to it.
//
// Threads: everything here runs on the main thread except the connection
// thread's body (ConnectionWorker) and the engine's metadata callback, which
// reach the controller only through the relay (queued copies, in order).

#include "platform/audio/engine.h"
#include "playback/connectionrelay.h"
#include "playback/connectionthread.h"
#include "playback/statuslog.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class Downloader;
class HeadStart;
class TitleReader;

// The constant texts and composed texts the player shows and sends.
struct PlaybackTexts {
  QString nazwaProgramu;          // NazwaProgramu
  QString kluczUstawien;          // KluczUstawien
  QString adresListyOdtwarzania;  // AdresListyOdtwarzania, default of UrlStrumien
  QString adresSerwisu;           // AdresSerwisu
  QString nazwaAgenta;            // NazwaAgenta, for the program's own requests
  QString agentSieciowy;          // AgentSieciowy, for the engine's requests
  QString napisDomyslny;          // NapisDomyslny, the idle scrolling text
  QString wersja;                 // WersjaPliku of the running executable
};

// How long the player waits before it gives up or tries again.
struct PlaybackTiming {
  int noDataMs = 15000;   // buffering without new data
  int phaseMs = 30000;    // the most one phase of an attempt may take in all (playlist, service
                          // document, connecting, buffering beyond the buffer's own length)
  int watchdogMs = 1000;  // how often a playing stream is checked
  int stallMs = 5000;     // a playing stream without data for this long is lost
  QList<int> reconnectPausesMs = {2000, 4000, 8000};  // one pause per try
};

// The engine's network settings for the player's streams: the buffer from
// BuforOdczytu under `settingsKey`, the agent text, and the time-outs of the
// buffering wait. Any thread.
audio::NetConfig playbackNetConfig(const QString& settingsKey, const QString& agentSieciowy,
                                   const PlaybackTiming& timing);

// The codes of the reports from the connection thread (WM_STRUMIEN).
enum StreamReport : int {
  ReportFailed = 1,     // the stream failed; number: the engine's error code
  ReportBuffering = 2,  // number: per cent of the buffer filled
  ReportName = 3,       // text: the station's name
  ReportBitrate = 4,    // text: "bitrate: " and the value
  ReportTitle = 7,      // text: the current title
};

class TSpectrum;

class PlaybackController : public QObject {
  Q_OBJECT
public:
  // With an audio engine of its own.
  explicit PlaybackController(PlaybackTexts texts, QObject* parent = nullptr);
  PlaybackController(std::shared_ptr<audio::Engine> engine, PlaybackTexts texts, QObject* parent = nullptr);
  // With the engine of a head start begun at launch, whose work the first
  // attempt takes over.
  PlaybackController(std::shared_ptr<HeadStart> headStart, PlaybackTexts texts, QObject* parent = nullptr);
  ~PlaybackController() override;

  void setTiming(const PlaybackTiming& timing) { m_timing = timing; }
  // PolaczenieInternetowe by default; tests and the desktop may replace it.
  void setConnectivityCheck(std::function<bool()> check) { m_connectivityCheck = std::move(check); }
  StatusLog& statusLog() { return m_statusLog; }

  // Operations of the player (main thread).
  bool InicjujDzwiek();
  void PrzelaczOdtwarzanie();
  void UruchomPolaczenie(const QString& playlist);
  void PokazStanOdtwarzania();
  void SluchanieTimerTimer();
  void RegulatorTrackBarChange(int position);
  void PokazInformacje(const QString& text);
  void WmStrumien(int code, qint64 number, const QByteArray& text);
  void ListaDoneString(Downloader* downloader, const QByteArray& text);
  void ListaError(Downloader* downloader);
  void TrybAwaryjny();
  void AwaryjnyDone(Downloader* downloader, const QString& fileName);
  void AwaryjnyError(Downloader* downloader);
  void PolaczStrumien();
  // A notification sound: the file plays once, beside whatever plays; the
  // engine is made ready when it is not yet. False when it could not be played.
  bool playSound(const QString& fileName);
  // The system is about to sleep (true) or has woken (false); the network
  // went away (false) or came back (true). A playing stream is cut before
  // sleep; one that fails while the network is gone waits for it instead of
  // using up its tries. Once neither holds, playback comes back through the
  // reconnection path. A stop by the listener meanwhile ends that for good;
  // a stopped player never starts from here.
  void setSleeping(bool sleeping);
  void setNetworkAvailable(bool available);
  // At exit: ends a running attempt without touching any window or waiting
  // on the network, and releases the engine. Idempotent.
  void shutdown();

  // State read by the window and the other parts of the program.
  bool Odtwarzanie() const { return m_odtwarzanie; }
  bool WatekPolaczenia() const { return m_watekPolaczenia; }
  // A reconnection try is under way, or playback waits to come back.
  bool reconnecting() const { return m_reconnectTry > 0 || m_waiting; }
  // Playback was cut by the system's sleep or the network's loss and comes
  // back by itself once both are over.
  bool waitingToResume() const { return m_waiting; }
  audio::StreamHandle KanalStrumienia() const { return m_kanalStrumienia; }
  QString AdresStrumienia() const { return m_adresStrumienia; }
  QString BiezacyStatus() const { return m_biezacyStatus; }
  int SekundySluchania() const { return m_sekundySluchania; }
  void setSekundySluchania(int seconds) { m_sekundySluchania = seconds; }
  audio::Engine& engine() { return *m_engine; }
  // The playing stream's volume (0..1); nothing when no stream is open.
  std::optional<float> volume() const;
  // The playing stream's spectrum; false unless sound is being heard.
  bool spectrum(std::array<float, 512>& fft) const;
  // The playing stream's spectrum drawn through `widmo` into `picture`;
  // returns the part that changed. May run on any one thread at a time (the
  // window's drawing thread): it reads only the engine's analysis, which any
  // thread may read, and `widmo`, which the caller lends it.
  QRect drawSpectrum(TSpectrum& widmo, QImage& picture) const;
  // The audio engine's version, major and minor in the upper 16 bits.
  static std::uint32_t engineVersion();

  // The text of the failure balloon for an engine error code.
  static QString failureText(int code);

Q_SIGNALS:
  void balloon(const QString& text, bool error);
  void trayHint(const QString& text);
  void scrollingText(const QString& text);
  void playingStateChanged(bool playing);
  void statusChanged(const QString& status);
  // The station's name ("icy-name:") and each title, as shown.
  void stationNameChanged(const QString& name);
  void titleChanged(const QString& title);

private:
  friend class ConnectionWorker;

  // Reports of the connection thread, each tagged with its attempt.
  bool current(int attempt) const { return attempt == m_attempt && !m_shutDown; }
  // `early`: the playlist's text when a head start fetched it already;
  // `unreachable`: its fetch found no server to answer in time, which counts
  // as this attempt's failed download.
  void lookUp(int attempt, const QString& playlist, const std::optional<QByteArray>& early, bool unreachable);
  void notifyService();
  void streamFailed(int attempt, audio::StreamHandle stream, int code);
  void streamReady(int attempt, audio::StreamHandle stream, std::shared_ptr<TitleReader> reader);
  void titleDue(int attempt, const std::shared_ptr<TitleReader>& reader,
                const std::shared_ptr<std::atomic<bool>>& pending);

  void startThread(const QString& playlist, const QString& address);
  void startAttempt();
  void endHeadStart();
  void startWorker(std::function<void(class ConnectionWorker&)> body, const QString& address);
  void showStatus(const QByteArray& status);
  void showNotConnected(const QString& balloonText);
  void stopPlayback();
  void attemptOver();
  void checkStream();
  void streamLost();
  void retry(bool atOnce = false);
  void setHold(unsigned hold, bool on);
  void interrupt();
  void resume();
  bool balloonsEnabled() const;
  audio::NetConfig netConfig() const;

  std::shared_ptr<audio::Engine> m_engine;
  PlaybackTexts m_texts;
  PlaybackTiming m_timing;
  std::function<bool()> m_connectivityCheck;
  std::shared_ptr<ConnectionRelay<PlaybackController>> m_relay;
  std::shared_ptr<std::atomic<bool>> m_stopFlag;  // the running worker's stop flag; set on main
  ConnectionThread m_thread;
  std::shared_ptr<HeadStart> m_headStart;  // offered to the first attempt, then cancelled; main only
  StatusLog m_statusLog;
  QTimer m_watchdog;    // watches a playing stream
  QTimer m_retryPause;  // the pause before the next reconnection try

  std::atomic<bool> m_odtwarzanie{false};                 // Odtwarzanie; written on main
  std::atomic<bool> m_watekPolaczenia{false};             // WatekPolaczenia; written on main
  std::atomic<audio::StreamHandle> m_kanalStrumienia{0};  // KanalStrumienia; written on main
  QString m_adresStrumienia;                              // AdresStrumienia; main only, workers get copies
  QString m_biezacyStatus;                                // BiezacyStatus
  int m_sekundySluchania = 0;                             // SekundySluchania
  int m_attempt = 0;               // number of the current attempt; older reports are dropped
  int m_reconnectTry = 0;          // reconnection try under way (1..), 0 when none
  int m_lastError = 0;             // error code of the last failed reconnection try
  int m_stalledMs = 0;             // how long the playing stream has been stalled
  QElapsedTimer m_sinceTitleRead;  // since the last title read; invalid before the first
  unsigned m_holds = 0;            // what keeps playback from coming back (Hold bits); main only
  bool m_waiting = false;          // playback was cut by a hold and comes back when none is left; main only
  bool m_shutDown = false;
};
