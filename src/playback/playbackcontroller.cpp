// Connection and playback control: start and stop, the connection attempt,
// the reports of the connection thread, the watch over a playing stream and
// the reconnection when it drops, the volume and the listening time.

#include "playback/playbackcontroller.h"

#include "core/metody.h"
#include "core/settings.h"
#include "platform/pobieracz/downloader.h"
#include "playback/connectionworker.h"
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
      m_teksty(std::move(texts)),
      m_polaczenieInternetowe([] { return PolaczenieInternetowe(); }),
      m_relay(std::make_shared<ConnectionRelay<PlaybackController>>(this)) {
  connect(&m_straznik, &QTimer::timeout, this, &PlaybackController::checkStream);
  m_pauza.setSingleShot(true);
  connect(&m_pauza, &QTimer::timeout, this, &PlaybackController::PolaczStrumien);
}

PlaybackController::~PlaybackController() {
  Zakoncz();
}

bool PlaybackController::dymkiInformacyjne() const {
  return settings::read(m_teksty.kluczUstawien, settings::PokazujDymki) == 1;
}

std::optional<float> PlaybackController::volume() const {
  return m_engine->volume(m_kanalStrumienia);
}

bool PlaybackController::spectrum(std::array<float, 512>& fft) const {
  return m_engine->fft(m_kanalStrumienia, fft);
}

std::uint32_t PlaybackController::engineVersion() {
  return audio::Engine::version();
}

QString PlaybackController::failureText(int kod) {
  return QStringLiteral("Nie można otworzyć strumienia (kod błędu: %1)\rSpróbuj ponownie za kilka minut")
      .arg(kod);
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
audio::NetConfig PlaybackController::netConfig() const {
  audio::NetConfig config;
  config.bufferMs = settings::read(m_teksty.kluczUstawien, settings::BuforOdczytu);
  config.userAgent = m_teksty.agentSieciowy;
  config.timeoutMs = m_czasy.noDataMs;
  config.openMs = m_czasy.phaseMs;
  return config;
}

void PlaybackController::PrzelaczOdtwarzanie() {
  if (m_zakonczony)
    return;
  // While reconnecting the display already shows "stopped", yet the player is
  // still at work: the listener's action ends that for good.
  if (m_odtwarzanie || reconnecting())
    return zatrzymaj();
  if (!m_polaczenieInternetowe()) {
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
      settings::read(m_teksty.kluczUstawien, settings::UrlStrumien, m_teksty.adresListyOdtwarzania));
}

void PlaybackController::zatrzymaj() {
  m_odtwarzanie = false;
  m_straznik.stop();
  ++m_polaczenie;  // titles and reports still queued from this stream are dropped
  if (reconnecting()) {
    // No further try: the pause is cut short and a running try ends at once.
    m_pauza.stop();
    m_ponowienie = 0;
    m_waiting = false;
    if (m_przerwij)
      *m_przerwij = true;
    m_engine->release();  // cuts a try's opening short; the next start initialises it again
    attemptOver();
  }
  PokazStanOdtwarzania();
  if (dymkiInformacyjne())
    Q_EMIT balloon(QStringLiteral("Zatrzymano odtwarzanie"), false);
  Q_EMIT trayHint(m_teksty.nazwaProgramu + QStringLiteral(" (zatrzymany)"));
  Q_EMIT scrollingText(m_teksty.napisDomyslny);
  m_engine->stop(m_kanalStrumienia);
  m_engine->free(m_kanalStrumienia);
}

void PlaybackController::UruchomPolaczenie(const QString& lista) {
  if (m_watekPolaczenia) {
    m_odtwarzanie = false;
    PokazStanOdtwarzania();
    return;
  }
  m_watekPolaczenia = true;
  ++m_polaczenie;
  const QString adres = m_adresStrumienia;
  startWorker([lista](ConnectionWorker& w) { w.WatekPolaczeniaProc(lista); }, adres);
}

void PlaybackController::startWorker(std::function<void(ConnectionWorker&)> body, const QString& adres) {
  ConnectionJob job;
  job.engine = m_engine;
  job.relay = m_relay;
  job.stop = m_przerwij = std::make_shared<std::atomic<bool>>(false);
  job.polaczenie = m_polaczenie;
  job.adres = adres;
  job.noDataMs = m_czasy.noDataMs;
  job.bufferMs = settings::read(m_teksty.kluczUstawien, settings::BuforOdczytu);
  job.phaseMs = m_czasy.phaseMs;
  m_watek.start([job = std::move(job), body = std::move(body)] {
    ConnectionWorker worker(job);
    body(worker);
  });
}

void PlaybackController::lookUp(int polaczenie, const QString& lista) {
  if (!current(polaczenie))
    return;
  PokazInformacje(QStringLiteral("pobieram informacje o strumieniu..."));
  auto* pobieracz = new Downloader(m_teksty.nazwaAgenta, this);
  pobieracz->setTotalTimeoutMs(m_czasy.phaseMs);
  connect(pobieracz, &Downloader::textDone, this, &PlaybackController::ListaDoneString);
  connect(pobieracz, &Downloader::failed, this, [this](Downloader* d) { ListaError(d); });
  pobieracz->getText(QUrl(lista));
}

void PlaybackController::ListaDoneString(Downloader*, const QByteArray& tekst) {
  if (m_zakonczony)
    return;
  const QString adres = streamAddressFromPlaylist(tekst);
  if (adres.isEmpty())
    return TrybAwaryjny();
  m_adresStrumienia = adres;
  PolaczStrumien();
}

void PlaybackController::ListaError(Downloader*) {
  if (!m_zakonczony)
    TrybAwaryjny();
}

void PlaybackController::PolaczStrumien() {
  if (m_zakonczony)
    return;
  if (m_adresStrumienia.isEmpty())
    return attemptOver();
  notifyService();
  startWorker([](ConnectionWorker& w) { w.PolaczStrumien(); }, m_adresStrumienia);
}

// Tells the program's service that a connection is being made; the answer
// is neither used nor waited for.
void PlaybackController::notifyService() {
  auto* pobieracz = new Downloader(m_teksty.nazwaAgenta, this);
  pobieracz->setTotalTimeoutMs(m_czasy.phaseMs);
  pobieracz->getText(QUrl(m_teksty.adresSerwisu + m_teksty.wersja));
}

void PlaybackController::streamFailed(int polaczenie, audio::StreamHandle kanal, int kod) {
  if (!current(polaczenie)) {
    if (kanal && !m_zakonczony)
      m_engine->free(kanal);
    return;
  }
  if (m_ponowienie > 0) {
    if (kanal)
      m_engine->free(kanal);
    m_ostatniBlad = kod;
    return retry();
  }
  WmStrumien(StrumienBlad, kod, {});
}

void PlaybackController::streamReady(int polaczenie, audio::StreamHandle kanal,
                                     std::shared_ptr<TitleReader> tytul) {
  if (!current(polaczenie)) {
    if (!m_zakonczony)
      m_engine->free(kanal);
    return;
  }
  m_kanalStrumienia = kanal;
  // A block may come many times a second: at most one read waits on the main
  // thread at any time, and reads are spaced out (titleDue).
  auto oczekuje = std::make_shared<std::atomic<bool>>(false);
  m_engine->setMetadataCallback(kanal, [relay = m_relay, polaczenie, tytul, oczekuje] {
    if (!oczekuje->exchange(true))
      relay->post(
          [polaczenie, tytul, oczekuje](PlaybackController& c) { c.titleDue(polaczenie, tytul, oczekuje); });
  });
  // The volume is set before the first sound, so nothing plays louder than asked.
  m_engine->setVolume(
      kanal, static_cast<float>(settings::read(m_teksty.kluczUstawien, settings::PoziomGlosnosci)) / 100.0f);
  if (!m_engine->play(kanal))
    return streamFailed(polaczenie, kanal, static_cast<int>(m_engine->lastError()));
  m_ponowienie = 0;
  m_odtwarzanie = true;
  PokazStanOdtwarzania();
  attemptOver();
  m_zastojMs = 0;
  m_straznik.start(m_czasy.watchdogMs);
}

void PlaybackController::showNotConnected(const QString& balloonText) {
  Q_EMIT scrollingText(m_teksty.napisDomyslny);
  Q_EMIT trayHint(m_teksty.nazwaProgramu + QStringLiteral(" (niepodłączony)"));
  Q_EMIT balloon(balloonText, true);
}

// Reads the newest title, at most a few times a second; blocks that came in
// between are read together (only the newest counts).
void PlaybackController::titleDue(int polaczenie, const std::shared_ptr<TitleReader>& tytul,
                                  const std::shared_ptr<std::atomic<bool>>& oczekuje) {
  constexpr qint64 kOdstepMs = 250;
  if (!current(polaczenie))
    return;
  if (m_odczytTytulu.isValid() && m_odczytTytulu.elapsed() < kOdstepMs) {
    QTimer::singleShot(kOdstepMs - m_odczytTytulu.elapsed(), this,
                       [this, polaczenie, tytul, oczekuje] { titleDue(polaczenie, tytul, oczekuje); });
    return;
  }
  m_odczytTytulu.start();
  *oczekuje = false;  // a block from now on asks for another read
  tytul->OdczytajTytul();
}

void PlaybackController::attemptOver() {
  m_watekPolaczenia = false;
}

void PlaybackController::WmStrumien(int kod, qint64 liczba, const QByteArray& tekst) {
  switch (kod) {
  case StrumienBlad:
    showNotConnected(failureText(static_cast<int>(liczba)));
    m_engine->release();
    m_odtwarzanie = false;
    m_straznik.stop();
    PokazStanOdtwarzania();
    m_adresStrumienia.clear();
    attemptOver();
    break;
  case StrumienBuforowanie:
    PokazInformacje(QStringLiteral("buforowanie: %1%").arg(liczba));
    break;
  case StrumienNazwa:
  case StrumienBitrate:
  case StrumienTytul:
    sciezkaStatusu(tekst);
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
    return m_straznik.stop();
  if (m_engine->outputLost())
    return WmStrumien(StrumienBlad, static_cast<int>(audio::Error::NoDevice), {});
  const audio::StreamState state = m_engine->state(m_kanalStrumienia);
  m_zastojMs = state == audio::StreamState::Stalled ? m_zastojMs + m_czasy.watchdogMs : 0;
  if (state == audio::StreamState::Ended || state == audio::StreamState::Failed ||
      m_zastojMs >= m_czasy.stallMs)
    streamLost();
}

// Nothing plays any more: the display shows it at once, and the player tries
// to connect again to the same address, a few times with growing pauses.
void PlaybackController::streamLost() {
  m_straznik.stop();
  m_engine->free(m_kanalStrumienia);
  m_odtwarzanie = false;
  PokazStanOdtwarzania();
  m_watekPolaczenia = true;
  ++m_polaczenie;
  m_ponowienie = 0;
  m_ostatniBlad = static_cast<int>(audio::Error::Ended);
  retry();
}

// A try made while the system sleeps or the network is gone would fail
// and use up the tries: the player waits for them to be over instead.
void PlaybackController::retry(bool atOnce) {
  if (m_holds != 0)
    return interrupt();
  const int tries = static_cast<int>(m_czasy.reconnectPausesMs.size());
  if (m_ponowienie >= tries) {
    m_ponowienie = 0;
    return WmStrumien(StrumienBlad, m_ostatniBlad, {});
  }
  ++m_ponowienie;
  PokazInformacje(QStringLiteral("ponowne łączenie... (%1/%2)").arg(m_ponowienie).arg(tries));
  m_pauza.start(atOnce ? 0 : m_czasy.reconnectPausesMs.at(m_ponowienie - 1));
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
  if (m_zakonczony)
    return;
  const unsigned before = m_holds;
  m_holds = on ? (m_holds | hold) : (m_holds & ~hold);
  if (m_holds == before)
    return;
  if (on && (m_ponowienie > 0 || (m_odtwarzanie && hold == HoldSleep)))
    interrupt();
  else if (m_holds == 0 && m_waiting)
    resume();
}

// Ends what plays or connects, as a stop does, but keeps the attempt open
// (WatekPolaczenia), so that only the listener's stop or a resume ends it.
void PlaybackController::interrupt() {
  m_straznik.stop();
  m_pauza.stop();
  ++m_polaczenie;  // reports of a running try and queued titles are dropped
  if (m_przerwij)
    *m_przerwij = true;
  m_engine->free(m_kanalStrumienia);
  m_engine->release();  // cuts a try's opening short; resume initialises it again
  m_odtwarzanie = false;
  m_ponowienie = 0;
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
    Q_EMIT scrollingText(m_teksty.napisDomyslny);
    Q_EMIT trayHint(m_teksty.nazwaProgramu + QStringLiteral(" (niepodłączony)"));
    return attemptOver();
  }
  m_ostatniBlad = static_cast<int>(audio::Error::Ended);
  retry(true);
}

void PlaybackController::PokazStanOdtwarzania() {
  Q_EMIT playingStateChanged(m_odtwarzanie);
}

void PlaybackController::SluchanieTimerTimer() {
  if (m_odtwarzanie)
    ++m_sekundySluchania;
}

void PlaybackController::RegulatorTrackBarChange(int pozycja) {
  m_engine->setVolume(m_kanalStrumienia, static_cast<float>(pozycja) / 100.0f);
  // A refused write costs only the volume's memory for the next stream.
  settings::write(m_teksty.kluczUstawien, settings::PoziomGlosnosci, pozycja);
}

void PlaybackController::Zakoncz() {
  if (m_zakonczony)
    return;
  m_zakonczony = true;
  ++m_polaczenie;
  m_relay->close();
  if (m_przerwij)
    *m_przerwij = true;
  m_straznik.stop();
  m_pauza.stop();
  m_engine->release();  // ends every stream and interrupts one being opened
  m_watek.finish(std::chrono::milliseconds(500));
  m_odtwarzanie = false;
  m_watekPolaczenia = false;
}

bool PlaybackController::ZagrajDzwiek(const QString& plik) {
  if (!m_engine->isInitialised() && !InicjujDzwiek())
    return false;
  const audio::StreamHandle dzwiek = m_engine->openFile(plik);
  return dzwiek != 0 && m_engine->play(dzwiek);
}
