// Connection and playback control: start and stop, the connection attempt,
// the reports of the connection thread, the watch over a playing stream and
// the reconnection when it drops, the volume and the listening time.

#include "playback/playbackcontroller.h"

#include "core/metody.h"
#include "core/settings.h"
#include "platform/pobieracz/downloader.h"
#include "playback/connectionworker.h"
#include "playback/headstart.h"
#include "playback/spectrum.h"
#include "playback/streamtext.h"
#include "playback/titlereader.h"

#include <QUrl>

namespace {

// What keeps an interrupted playback from coming back.
enum Hold : unsigned {
  HoldSleep = 1,    // the system sleeps
  HoldNetwork = 2,  // the network is gone
};

}  // namespace

PlaybackController::PlaybackController(PlaybackTexts texts, QObject* parent)
    : PlaybackController(std::make_shared<audio::Engine>(), std::move(texts), parent) {}

PlaybackController::PlaybackController(std::shared_ptr<audio::Engine> engine, PlaybackTexts texts,
                                       QObject* parent)
    : QObject(parent),
      m_engine(std::move(engine)),
      m_texts(std::move(texts)),
      m_connectivityCheck([] { return PolaczenieInternetowe(); }),
      m_relay(std::make_shared<ConnectionRelay<PlaybackController>>(this)) {
  connect(&m_watchdog, &QTimer::timeout, this, &PlaybackController::checkStream);
  m_retryPause.setSingleShot(true);
  connect(&m_retryPause, &QTimer::timeout, this, &PlaybackController::PolaczStrumien);
}

PlaybackController::PlaybackController(std::shared_ptr<HeadStart> headStart, PlaybackTexts texts,
                                       QObject* parent)
    : PlaybackController(headStart->takeEngine(), std::move(texts), parent) {
  m_headStart = std::move(headStart);
}

PlaybackController::~PlaybackController() {
  shutdown();
}

bool PlaybackController::balloonsEnabled() const {
  return settings::read(m_texts.kluczUstawien, settings::PokazujDymki) == 1;
}

std::optional<float> PlaybackController::volume() const {
  return m_engine->volume(m_kanalStrumienia);
}

bool PlaybackController::spectrum(std::array<float, 512>& fft) const {
  return m_engine->fft(m_kanalStrumienia, fft);
}

QRect PlaybackController::drawSpectrum(TSpectrum& widmo, QImage& picture) const {
  std::array<float, 512> fft{};
  if (!spectrum(fft))
    return {};
  TSpectrum::Frame frame{};
  std::copy(fft.begin(), fft.end(), frame.begin());
  widmo.Draw(picture, frame, 0, -1);
  return widmo.changedRect();
}

std::uint32_t PlaybackController::engineVersion() {
  return audio::Engine::version();
}

QString PlaybackController::failureText(int code) {
  return QStringLiteral("Nie można otworzyć strumienia (kod błędu: %1)\rSpróbuj ponownie za kilka minut")
      .arg(code);
}

bool PlaybackController::InicjujDzwiek() {
  if (!m_engine->init()) {
    Q_EMIT balloon(QStringLiteral("Nie można przygotować domyślnego urządzenia do obsługi dźwięku"), true);
    return false;
  }
  m_engine->setNetConfig(netConfig());
  return true;
}

// The engine gives up on a silent server as the buffering wait does.
audio::NetConfig playbackNetConfig(const QString& settingsKey, const QString& agentSieciowy,
                                   const PlaybackTiming& timing) {
  audio::NetConfig config;
  config.bufferMs = settings::read(settingsKey, settings::BuforOdczytu);
  config.userAgent = agentSieciowy;
  config.timeoutMs = timing.noDataMs;
  config.openMs = timing.phaseMs;
  return config;
}

audio::NetConfig PlaybackController::netConfig() const {
  return playbackNetConfig(m_texts.kluczUstawien, m_texts.agentSieciowy, m_timing);
}

void PlaybackController::PrzelaczOdtwarzanie() {
  if (m_shutDown)
    return;
  // While reconnecting the display already shows "stopped", yet the player is
  // still at work: the listener's action ends that for good.
  if (m_odtwarzanie || reconnecting())
    return stopPlayback();
  startAttempt();
  // A head start serves the first attempt only.
  if (!m_watekPolaczenia)
    endHeadStart();
}

void PlaybackController::startAttempt() {
  if (!m_connectivityCheck()) {
    Q_EMIT balloon(QStringLiteral("Nie wykryłem dostępu do internetu"), true);
    return;
  }
  // Initialising sets the network buffer too; a ready engine gets it again,
  // so a changed setting applies to this connection.
  if (m_engine->isInitialised())
    m_engine->setNetConfig(netConfig());
  else if (!InicjujDzwiek()) {
    return;
  }
  UruchomPolaczenie(
      settings::read(m_texts.kluczUstawien, settings::UrlStrumien, m_texts.adresListyOdtwarzania));
}

void PlaybackController::stopPlayback() {
  m_odtwarzanie = false;
  m_watchdog.stop();
  ++m_attempt;  // titles and reports still queued from this stream are dropped
  if (reconnecting()) {
    // No further try: the pause is cut short and a running try ends at once.
    m_retryPause.stop();
    m_reconnectTry = 0;
    m_waiting = false;
    if (m_stopFlag)
      *m_stopFlag = true;
    m_engine->release();  // cuts a try's opening short; the next start initialises it again
    attemptOver();
  }
  PokazStanOdtwarzania();
  if (balloonsEnabled())
    Q_EMIT balloon(QStringLiteral("Zatrzymano odtwarzanie"), false);
  Q_EMIT trayHint(m_texts.nazwaProgramu + QStringLiteral(" (zatrzymany)"));
  Q_EMIT scrollingText(m_texts.napisDomyslny);
  m_engine->stop(m_kanalStrumienia);
  m_engine->free(m_kanalStrumienia);
}

void PlaybackController::UruchomPolaczenie(const QString& playlist) {
  if (m_watekPolaczenia) {
    m_odtwarzanie = false;
    PokazStanOdtwarzania();
    return;
  }
  m_watekPolaczenia = true;
  ++m_attempt;
  const QString address = m_adresStrumienia;
  startWorker([playlist](ConnectionWorker& w) { w.WatekPolaczeniaProc(playlist); }, address);
}

void PlaybackController::startWorker(std::function<void(ConnectionWorker&)> body, const QString& address) {
  ConnectionJob job;
  job.engine = m_engine;
  job.relay = m_relay;
  job.stop = m_stopFlag = std::make_shared<std::atomic<bool>>(false);
  job.attempt = m_attempt;
  job.address = address;
  job.noDataMs = m_timing.noDataMs;
  job.bufferMs = settings::read(m_texts.kluczUstawien, settings::BuforOdczytu);
  job.phaseMs = m_timing.phaseMs;
  job.settingsKey = m_texts.kluczUstawien;
  job.net = netConfig();
  job.headStart = m_headStart;
  m_thread.start([job = std::move(job), body = std::move(body)] {
    ConnectionWorker worker(job);
    body(worker);
  });
}

void PlaybackController::lookUp(int attempt, const QString& playlist, const std::optional<QByteArray>& early,
                                bool unreachable) {
  if (!current(attempt))
    return;
  PokazInformacje(QStringLiteral("pobieram informacje o strumieniu..."));
  if (early)
    return ListaDoneString(nullptr, *early);
  if (unreachable)
    return ListaError(nullptr);
  auto* downloader = new Downloader(m_texts.nazwaAgenta, this);
  downloader->setTotalTimeoutMs(m_timing.phaseMs);
  connect(downloader, &Downloader::textDone, this, &PlaybackController::ListaDoneString);
  connect(downloader, &Downloader::failed, this, [this](Downloader* d) { ListaError(d); });
  downloader->getText(QUrl(playlist));
}

void PlaybackController::ListaDoneString(Downloader*, const QByteArray& text) {
  if (m_shutDown)
    return;
  const QString address = streamAddressFromPlaylist(text);
  if (address.isEmpty())
    return TrybAwaryjny();
  m_adresStrumienia = address;
  PolaczStrumien();
}

void PlaybackController::ListaError(Downloader*) {
  if (!m_shutDown)
    TrybAwaryjny();
}

void PlaybackController::PolaczStrumien() {
  if (m_shutDown)
    return;
  if (m_adresStrumienia.isEmpty())
    return attemptOver();
  notifyService();
  startWorker([](ConnectionWorker& w) { w.PolaczStrumien(); }, m_adresStrumienia);
}

// Tells the program's service that a connection is being made; the answer
// is neither used nor waited for.
void PlaybackController::notifyService() {
  auto* downloader = new Downloader(m_texts.nazwaAgenta, this);
  downloader->setTotalTimeoutMs(m_timing.phaseMs);
  downloader->getText(QUrl(m_texts.adresSerwisu + m_texts.wersja));
}

void PlaybackController::streamFailed(int attempt, audio::StreamHandle stream, int code) {
  if (!current(attempt)) {
    if (stream && !m_shutDown)
      m_engine->free(stream);
    return;
  }
  if (m_reconnectTry > 0) {
    if (stream)
      m_engine->free(stream);
    m_lastError = code;
    return retry();
  }
  WmStrumien(ReportFailed, code, {});
}

void PlaybackController::streamReady(int attempt, audio::StreamHandle stream,
                                     std::shared_ptr<TitleReader> reader) {
  if (!current(attempt)) {
    if (!m_shutDown)
      m_engine->free(stream);
    return;
  }
  m_kanalStrumienia = stream;
  // A block may come many times a second: at most one read waits on the main
  // thread at any time, and reads are spaced out (titleDue).
  auto pending = std::make_shared<std::atomic<bool>>(false);
  m_engine->setMetadataCallback(stream, [relay = m_relay, attempt, reader, pending] {
    if (!pending->exchange(true))
      relay->post(
          [attempt, reader, pending](PlaybackController& c) { c.titleDue(attempt, reader, pending); });
  });
  // The connection thread has started the sound already; the volume is set
  // again in case the slider moved meanwhile, and a refused start shows here.
  m_engine->setVolume(stream, storedVolume(m_texts.kluczUstawien));
  if (!m_engine->play(stream))
    return streamFailed(attempt, stream, static_cast<int>(m_engine->lastError()));
  m_reconnectTry = 0;
  m_odtwarzanie = true;
  PokazStanOdtwarzania();
  attemptOver();
  m_stalledMs = 0;
  m_watchdog.start(m_timing.watchdogMs);
}

void PlaybackController::showNotConnected(const QString& balloonText) {
  Q_EMIT scrollingText(m_texts.napisDomyslny);
  Q_EMIT trayHint(m_texts.nazwaProgramu + QStringLiteral(" (niepodłączony)"));
  Q_EMIT balloon(balloonText, true);
}

// Reads the newest title, at most a few times a second; blocks that came in
// between are read together (only the newest counts).
void PlaybackController::titleDue(int attempt, const std::shared_ptr<TitleReader>& reader,
                                  const std::shared_ptr<std::atomic<bool>>& pending) {
  constexpr qint64 kTitleGapMs = 250;
  if (!current(attempt))
    return;
  if (m_sinceTitleRead.isValid() && m_sinceTitleRead.elapsed() < kTitleGapMs) {
    QTimer::singleShot(kTitleGapMs - m_sinceTitleRead.elapsed(), this,
                       [this, attempt, reader, pending] { titleDue(attempt, reader, pending); });
    return;
  }
  m_sinceTitleRead.start();
  *pending = false;  // a block from now on asks for another read
  reader->OdczytajTytul();
}

void PlaybackController::attemptOver() {
  m_watekPolaczenia = false;
  endHeadStart();
}

// What the head start did not hand over is given up; its thread ends soon
// after (an opening under way ends within the engine's limits, or at once
// when the engine is released).
void PlaybackController::endHeadStart() {
  if (m_headStart)
    m_headStart->cancel();
}

void PlaybackController::WmStrumien(int code, qint64 number, const QByteArray& text) {
  switch (code) {
  case ReportFailed:
    showNotConnected(failureText(static_cast<int>(number)));
    m_engine->release();
    m_odtwarzanie = false;
    m_watchdog.stop();
    PokazStanOdtwarzania();
    m_adresStrumienia.clear();
    attemptOver();
    break;
  case ReportBuffering:
    PokazInformacje(QStringLiteral("buforowanie: %1%").arg(number));
    break;
  case ReportName:
  case ReportBitrate:
  case ReportTitle:
    showStatus(text);
    if (code == ReportName)
      Q_EMIT stationNameChanged(decodeStatus(text));
    else if (code == ReportTitle)
      Q_EMIT titleChanged(decodeStatus(text));
    break;
  default:
    break;
  }
}

// A playing stream that ends or fails is noticed here, and one that stalls
// once it has been silent for stallMs (short gaps mend themselves). A sound
// server that went away and did not come back ends playback as a failure.
void PlaybackController::checkStream() {
  if (!m_odtwarzanie)
    return m_watchdog.stop();
  if (m_engine->outputLost())
    return WmStrumien(ReportFailed, static_cast<int>(audio::Error::NoDevice), {});
  const audio::StreamState state = m_engine->state(m_kanalStrumienia);
  m_stalledMs = state == audio::StreamState::Stalled ? m_stalledMs + m_timing.watchdogMs : 0;
  if (state == audio::StreamState::Ended || state == audio::StreamState::Failed ||
      m_stalledMs >= m_timing.stallMs)
    streamLost();
}

// Nothing plays any more: the display shows it at once, and the player tries
// to connect again to the same address, a few times with growing pauses.
void PlaybackController::streamLost() {
  m_watchdog.stop();
  m_engine->free(m_kanalStrumienia);
  m_odtwarzanie = false;
  PokazStanOdtwarzania();
  m_watekPolaczenia = true;
  ++m_attempt;
  m_reconnectTry = 0;
  m_lastError = static_cast<int>(audio::Error::Ended);
  retry();
}

// A try made while the system sleeps or the network is gone would fail
// and use up the tries: the player waits for them to be over instead.
void PlaybackController::retry(bool atOnce) {
  if (m_holds != 0)
    return interrupt();
  const int tries = static_cast<int>(m_timing.reconnectPausesMs.size());
  if (m_reconnectTry >= tries) {
    m_reconnectTry = 0;
    return WmStrumien(ReportFailed, m_lastError, {});
  }
  ++m_reconnectTry;
  PokazInformacje(QStringLiteral("ponowne łączenie... (%1/%2)").arg(m_reconnectTry).arg(tries));
  m_retryPause.start(atOnce ? 0 : m_timing.reconnectPausesMs.at(m_reconnectTry - 1));
}

void PlaybackController::setSleeping(bool sleeping) {
  setHold(HoldSleep, sleeping);
}

void PlaybackController::setNetworkAvailable(bool available) {
  setHold(HoldNetwork, !available);
}

// A stream does not outlive the system's sleep, so it is cut at once; the
// network's loss is met when the stream fails (a short loss may pass
// unheard). A pending or running reconnection try is cut by either.
void PlaybackController::setHold(unsigned hold, bool on) {
  if (m_shutDown)
    return;
  const unsigned before = m_holds;
  m_holds = on ? (m_holds | hold) : (m_holds & ~hold);
  if (m_holds == before)
    return;
  if (on && (m_reconnectTry > 0 || (m_odtwarzanie && hold == HoldSleep)))
    interrupt();
  else if (m_holds == 0 && m_waiting)
    resume();
}

// Ends what plays or connects, as a stop does, but keeps the attempt open
// (WatekPolaczenia), so that only the listener's stop or a resume ends it.
void PlaybackController::interrupt() {
  m_watchdog.stop();
  m_retryPause.stop();
  ++m_attempt;  // reports of a running try and queued titles are dropped
  if (m_stopFlag)
    *m_stopFlag = true;
  endHeadStart();
  m_engine->free(m_kanalStrumienia);
  m_engine->release();  // cuts a try's opening short; resume initialises it again
  m_odtwarzanie = false;
  m_reconnectTry = 0;
  m_waiting = true;
  m_watekPolaczenia = true;
  PokazStanOdtwarzania();
  PokazInformacje((m_holds & HoldSleep) != 0 ? QStringLiteral("wstrzymano na czas uśpienia")
                                             : QStringLiteral("czekam na połączenie z siecią..."));
}

// The first try goes at once and the usual pauses follow: a network that
// has just come back may need a moment more.
void PlaybackController::resume() {
  m_waiting = false;
  if (!m_engine->isInitialised() && !InicjujDzwiek()) {
    Q_EMIT scrollingText(m_texts.napisDomyslny);
    Q_EMIT trayHint(m_texts.nazwaProgramu + QStringLiteral(" (niepodłączony)"));
    return attemptOver();
  }
  m_lastError = static_cast<int>(audio::Error::Ended);
  retry(true);
}

void PlaybackController::PokazStanOdtwarzania() {
  Q_EMIT playingStateChanged(m_odtwarzanie);
}

void PlaybackController::SluchanieTimerTimer() {
  if (m_odtwarzanie)
    ++m_sekundySluchania;
}

void PlaybackController::RegulatorTrackBarChange(int position) {
  m_engine->setVolume(m_kanalStrumienia, static_cast<float>(position) / 100.0f);
  // A refused write costs only the volume's memory for the next stream.
  settings::write(m_texts.kluczUstawien, settings::PoziomGlosnosci, position);
}

void PlaybackController::shutdown() {
  if (m_shutDown)
    return;
  m_shutDown = true;
  ++m_attempt;
  m_relay->close();
  if (m_stopFlag)
    *m_stopFlag = true;
  endHeadStart();
  m_watchdog.stop();
  m_retryPause.stop();
  m_engine->release();  // ends every stream and interrupts one being opened
  m_thread.finish(std::chrono::milliseconds(500));
  m_headStart.reset();
  m_odtwarzanie = false;
  m_watekPolaczenia = false;
}

bool PlaybackController::playSound(const QString& fileName) {
  if (!m_engine->isInitialised() && !InicjujDzwiek())
    return false;
  const audio::StreamHandle sound = m_engine->openFile(fileName);
  return sound != 0 && m_engine->play(sound);
}
