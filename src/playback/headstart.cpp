#include "playback/headstart.h"

#include "core/metody.h"
#include "core/parametry.h"
#include "core/settings.h"
#include "core/startup.h"
#include "platform/audio/textfetch.h"
#include "platform/pobieracz/downloader.h"
#include "platform/system/process.h"
#include "playback/playbackcontroller.h"
#include "playback/streamtext.h"

#include <QUrl>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// How long the owner waits for the thread when it goes away; by then the
// engine has been released, which ends an opening under way.
constexpr std::chrono::milliseconds kFinishLimit{500};

}  // namespace

struct HeadStart::Shared {
  Shared(std::shared_ptr<audio::Engine> e, Plan p)
      : engine(std::move(e)),
        plan(std::move(p)) {}

  void run();
  bool waitForStart();
  std::optional<QByteArray> fetchPlaylist();
  void openStream(const QString& address);

  const std::shared_ptr<audio::Engine> engine;
  const Plan plan;

  std::mutex mutex;
  std::condition_variable changed;
  bool cancelled = false;                       // guarded by mutex; any thread
  bool wanted = false;                          // guarded by mutex; set by an attempt that asks
  bool handedOver = false;                      // guarded by mutex; set on the main thread
  bool playlistDone = false;                    // guarded by mutex; the head start's thread
  std::optional<QByteArray> playlistText;       // guarded by mutex; the head start's thread
  bool playlistUnreachable = false;             // guarded by mutex; the head start's thread
  QString address;                              // guarded by mutex; the head start's thread
  bool streamDone = false;                      // guarded by mutex; the head start's thread
  audio::StreamHandle stream = 0;               // guarded by mutex; 0 again once taken or freed
  audio::Error streamError = audio::Error::Ok;  // guarded by mutex; why the opening failed
  std::shared_ptr<audio::TextFetch> fetch;      // guarded by mutex; while the playlist comes
};

HeadStart::HeadStart(std::shared_ptr<audio::Engine> engine, Plan plan)
    : d(std::make_shared<Shared>(std::move(engine), std::move(plan))) {
  m_thread.start([d = d] { d->run(); });
}

HeadStart::~HeadStart() {
  cancel();
  bool own = false;
  {
    std::lock_guard lock(d->mutex);
    own = !d->handedOver;
  }
  if (own)
    d->engine->release();  // ends an opening under way at once
  m_thread.finish(kFinishLimit);
}

std::shared_ptr<audio::Engine> HeadStart::takeEngine() {
  std::lock_guard lock(d->mutex);
  d->handedOver = true;
  return d->engine;
}

void HeadStart::cancel() {
  audio::StreamHandle unclaimed = 0;
  std::shared_ptr<audio::TextFetch> fetch;
  {
    std::lock_guard lock(d->mutex);
    if (d->cancelled)
      return;
    d->cancelled = true;
    unclaimed = std::exchange(d->stream, 0);
    fetch = d->fetch;
  }
  d->changed.notify_all();
  if (fetch)
    fetch->interrupt();
  if (unclaimed)
    d->engine->free(unclaimed);
}

std::optional<QByteArray> HeadStart::playlist(const QString& url, bool* unreachable) {
  std::unique_lock lock(d->mutex);
  if (d->cancelled || url != d->plan.playlist)
    return std::nullopt;
  d->wanted = true;
  d->changed.notify_all();
  d->changed.wait(lock, [this] { return d->cancelled || d->playlistDone; });
  if (unreachable && !d->cancelled)
    *unreachable = d->playlistUnreachable;
  return d->cancelled ? std::nullopt : d->playlistText;
}

audio::StreamHandle HeadStart::stream(const QString& address, const audio::NetConfig& net,
                                      audio::Error* failure) {
  if (net != d->plan.net)
    return 0;
  std::unique_lock lock(d->mutex);
  d->changed.wait(lock, [this] { return d->cancelled || d->playlistDone; });
  if (d->cancelled || address != d->address)
    return 0;
  d->changed.wait(lock, [this] { return d->cancelled || d->streamDone; });
  if (failure && !d->cancelled)
    *failure = std::exchange(d->streamError, audio::Error::Ok);
  return std::exchange(d->stream, 0);
}

// Waits for the start delay to pass, cut short by an attempt that asks.
bool HeadStart::Shared::waitForStart() {
  std::unique_lock lock(mutex);
  changed.wait_until(lock, plan.notBefore, [this] { return cancelled || wanted; });
  return !cancelled;
}

std::optional<QByteArray> HeadStart::Shared::fetchPlaylist() {
  auto text = std::make_shared<audio::TextFetch>(plan.nazwaAgenta.toStdString(), plan.phaseMs, plan.phaseMs,
                                                 Downloader::defaultMaxTextBytes);
  {
    std::lock_guard lock(mutex);
    if (cancelled)
      return std::nullopt;
    fetch = text;
  }
  std::optional<QByteArray> result = text->get(QUrl(plan.playlist));
  std::lock_guard lock(mutex);
  fetch.reset();
  playlistUnreachable = !result && text->unreachable();
  return result;
}

// The sound output opens beside the playlist's fetch: both wait on servers.
void HeadStart::Shared::run() {
  std::thread output([engine = engine] { engine->init(); });
  std::optional<QByteArray> text = waitForStart() ? fetchPlaylist() : std::nullopt;
  const QString found = text ? streamAddressFromPlaylist(*text) : QString();
  {
    std::lock_guard lock(mutex);
    playlistText = std::move(text);
    address = found;
    playlistDone = true;
    streamDone = found.isEmpty();
  }
  changed.notify_all();
  if (found.isEmpty())
    return output.join();
  // The decoding libraries load while the station takes its time to answer.
  audio::Engine::preload();
  output.join();
  openStream(found);
}

void HeadStart::Shared::openStream(const QString& found) {
  audio::StreamHandle opened = 0;
  audio::Error error = audio::Error::Ok;  // stays Ok when the sound output did not open
  if (engine->isInitialised()) {
    engine->setNetConfig(plan.net);  // the same values the player sets
    opened = engine->openUrl(found);
    error = opened ? audio::Error::Ok : engine->lastError();
  }
  {
    std::lock_guard lock(mutex);
    if (!cancelled) {
      stream = opened;
      streamError = error;
      opened = 0;
    }
    streamDone = true;
  }
  changed.notify_all();
  if (opened)
    engine->free(opened);  // cancelled meanwhile: nobody takes it
}

std::unique_ptr<HeadStart> startPlaybackEarly(const QStringList& arguments) {
  const QString key = constants().KluczUstawien;
  if (!autostartPlays(commandLineSwitch(arguments), settings::read(key, settings::OdtwarzajPrzyUruchamianiu)))
    return nullptr;
  const PlaybackTiming timing;
  const QString agent = composeUserAgent(constants().NazwaProgramu, WersjaPliku(runningExecutable()),
                                         constants().AdresStronyProgramu);
  HeadStart::Plan plan;
  plan.playlist = settings::read(key, settings::UrlStrumien, constants().AdresListyOdtwarzania);
  plan.nazwaAgenta = constants().NazwaAgenta;
  plan.net = playbackNetConfig(key, agent, timing);
  plan.phaseMs = timing.phaseMs;
  plan.notBefore = std::chrono::steady_clock::now() +
                   std::chrono::milliseconds(std::max(0, settings::read(key, settings::CzasDoRozpoczecia)));
  return std::make_unique<HeadStart>(std::make_shared<audio::Engine>(), std::move(plan));
}
