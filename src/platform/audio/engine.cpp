/*
 * Maps handles to streams and passes calls on to them, with one mutex over the map, the network
 * settings and the mixer. A stream stays in the opening set while its opener runs, then moves to
 * the map under its handle; play() gives it to the mixer, and free() takes it out of both.
 * Connecting and ending the mixer happen with the mutex released, so other calls can go on
 * meanwhile. Opening works only after init(), and after release() it fails until init() is called
 * again.
 */
#include "platform/audio/engine.h"

#include "platform/audio/audiooutput.h"
#include "platform/audio/ffmpeg.h"
#include "platform/audio/mixer.h"
#include "platform/audio/stream.h"

#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace audio {
namespace {

// One per thread, so failures on different threads do not overwrite each other. A successful call
// does not normally reset it, so read it right after a failed one.
thread_local Error t_lastError = Error::Ok;

template <typename T>
T fail(Error error, T result) {
  t_lastError = error;
  return result;
}

}  // namespace

struct Engine::Impl {
  mutable std::mutex mutex;
  bool initialised = false;                                 // guarded by mutex
  NetConfig config;                                         // guarded by mutex
  StreamHandle nextHandle = 1;                              // guarded by mutex
  std::map<StreamHandle, std::shared_ptr<Stream>> streams;  // guarded by mutex
  // Not in the map yet, so release() could not reach and abort these streams without this set.
  std::set<std::shared_ptr<Stream>> opening;                // guarded by mutex
  std::unique_ptr<Mixer> mixer;                             // guarded by mutex; replaced only by init/release
  int outputGraceMs = 15000;                                // guarded by mutex

  // Returns a shared reference, so the stream lives on for the caller even if another thread frees
  // the handle once the mutex is released.
  std::shared_ptr<Stream> find(StreamHandle h) const {
    std::lock_guard lock(mutex);
    const auto it = streams.find(h);
    return it == streams.end() ? nullptr : it->second;
  }

  std::shared_ptr<Stream> take(StreamHandle h) {
    std::lock_guard lock(mutex);
    const auto it = streams.find(h);
    if (it == streams.end()) {
      return nullptr;
    }
    std::shared_ptr<Stream> stream = it->second;
    streams.erase(it);
    if (mixer) {
      mixer->remove(stream.get());
    }
    return stream;
  }

  StreamHandle open(const std::function<Error(Stream&, const NetConfig&)>& opener, bool autoFree);
};

StreamHandle Engine::Impl::open(const std::function<Error(Stream&, const NetConfig&)>& opener,
                                bool autoFree) {
  // Declared ahead of the locks, so on failure this reference is dropped after the mutex is
  // released.
  std::shared_ptr<Stream> stream;
  NetConfig cfg;
  {
    std::lock_guard lock(mutex);
    if (!initialised) {
      return fail(Error::Init, StreamHandle{0});
    }
    StreamHandle handle = nextHandle++;
    // After handle 4294967295 the counter wraps to 0, which means failure, so it moves on to 1.
    if (nextHandle == 0) {
      nextHandle = 1;
    }
    stream = std::shared_ptr<Stream>(new Stream(handle, autoFree), &Stream::destroy);
    opening.insert(stream);
    cfg = config;
  }
  // Runs without the mutex because it may block for long. release() can come in between, which is
  // why initialised is tested again below.
  const Error error = opener(*stream, cfg);
  std::lock_guard lock(mutex);
  opening.erase(stream);
  if (error != Error::Ok || !initialised) {
    return fail(error != Error::Ok ? error : Error::Init, StreamHandle{0});
  }
  stream->start();
  streams.emplace(stream->handle(), stream);
  return stream->handle();
}

Engine::Engine()
    : d(std::make_unique<Impl>()) {}

void Engine::preload() {
  std::thread([] { loadFfmpeg(); }).detach();
}

Engine::~Engine() {
  release();
}

std::uint32_t Engine::version() {
  return 0x02040000u;
}

bool Engine::init() {
  std::lock_guard lock(d->mutex);
  if (d->initialised) {
    return true;
  }
  Error error = Error::Ok;
  std::unique_ptr<AudioOutput> output = makeOutput(error);
  if (!output) {
    return fail(error, false);
  }
  auto reopen = [] {
    Error ignored = Error::Ok;
    return makeOutput(ignored);
  };
  d->mixer = std::make_unique<Mixer>(std::move(output), reopen, [this](StreamHandle h) { free(h); });
  d->initialised = true;
  return true;
}

void Engine::release() {
  std::map<StreamHandle, std::shared_ptr<Stream>> streams;
  std::unique_ptr<Mixer> mixer;
  {
    std::lock_guard lock(d->mutex);
    d->initialised = false;
    streams.swap(d->streams);
    // Moved out here and destroyed after the mutex is released: joining its thread under the mutex
    // would hang if that thread were waiting for the mutex in free().
    mixer = std::move(d->mixer);
    for (const auto& stream : d->opening) {
      stream->abort();
    }
  }
  for (auto& [handle, stream] : streams) {
    stream->abort();
  }
  mixer.reset();  // joins the output thread first: it may hold streams
  streams.clear();
}

bool Engine::outputLost() const {
  std::lock_guard lock(d->mutex);
  return d->mixer && d->mixer->outputLostMs() > d->outputGraceMs;
}

void Engine::setOutputGraceMs(int ms) {
  std::lock_guard lock(d->mutex);
  d->outputGraceMs = ms;
}

bool Engine::isInitialised() const {
  std::lock_guard lock(d->mutex);
  return d->initialised;
}

Error Engine::lastError() const {
  return t_lastError;
}

void Engine::setNetConfig(const NetConfig& config) {
  std::lock_guard lock(d->mutex);
  d->config = config;
}

// The url can be captured by reference because open() runs the lambda before it returns.
StreamHandle Engine::openUrl(const QString& url) {
  return d->open([&url](Stream& s, const NetConfig& cfg) { return s.openUrl(url, cfg); }, false);
}

StreamHandle Engine::openFile(const QString& path) {
  return d->open([&path](Stream& s, const NetConfig&) { return s.openFile(path); }, true);
}

// An unknown handle gives the default BufferFill, whose end of -1 is also what a failed or ended
// stream shows.
BufferFill Engine::bufferFill(StreamHandle h) const {
  const auto stream = d->find(h);
  return stream ? stream->bufferFill() : fail(Error::Handle, BufferFill{});
}

bool Engine::waitForBuffer(StreamHandle h, std::int64_t bytes, int timeoutMs) const {
  const auto stream = d->find(h);
  return stream ? stream->waitForBuffered(bytes, timeoutMs) : fail(Error::Handle, false);
}

StreamState Engine::state(StreamHandle h) const {
  const auto stream = d->find(h);
  return stream ? stream->state() : fail(Error::Handle, StreamState::Failed);
}

QStringList Engine::headers(StreamHandle h) const {
  const auto stream = d->find(h);
  return stream ? stream->headers() : fail(Error::Handle, QStringList{});
}

QByteArray Engine::metadata(StreamHandle h) const {
  const auto stream = d->find(h);
  return stream ? stream->metadata() : fail(Error::Handle, QByteArray{});
}

void Engine::setMetadataCallback(StreamHandle h, std::function<void()> callback) {
  if (const auto stream = d->find(h)) {
    stream->setMetadataCallback(std::move(callback));
  } else {
    t_lastError = Error::Handle;
  }
}

bool Engine::play(StreamHandle h) {
  std::lock_guard lock(d->mutex);
  const auto it = d->streams.find(h);
  if (it == d->streams.end()) {
    return fail(d->initialised ? Error::Handle : Error::Init, false);
  }
  it->second->setPlaying(true);
  // Needs no null test: the mixer and the map are filled and emptied under the same mutex, so a
  // stream found here means that a mixer exists.
  d->mixer->add(it->second);
  return true;
}

bool Engine::stop(StreamHandle h) {
  std::lock_guard lock(d->mutex);
  const auto it = d->streams.find(h);
  if (it == d->streams.end()) {
    return fail(d->initialised ? Error::Handle : Error::Init, false);
  }
  it->second->setPlaying(false);
  d->mixer->remove(it->second.get());
  return true;
}

// take() removes the handle first, so a second call for it, even from another thread, finds
// nothing and sets Handle. abort() then runs without the mutex, before the mixer is handed the
// last step.
void Engine::free(StreamHandle h) {
  std::shared_ptr<Stream> stream = d->take(h);
  if (!stream) {
    t_lastError = Error::Handle;
    return;
  }
  stream->abort();
  std::lock_guard lock(d->mutex);
  if (d->mixer) {
    d->mixer->retire(std::move(stream));
  }
  // Without a mixer (during release) the stream ends here, on this thread.
}

bool Engine::setVolume(StreamHandle h, float volume) {
  const auto stream = d->find(h);
  if (!stream) {
    return fail(Error::Handle, false);
  }
  stream->setVolume(volume);
  return true;
}

std::optional<float> Engine::volume(StreamHandle h) const {
  const auto stream = d->find(h);
  return stream ? std::optional<float>(stream->volume()) : fail(Error::Handle, std::optional<float>{});
}

bool Engine::isPlaying(StreamHandle h) const {
  const auto stream = d->find(h);
  return stream ? stream->state() == StreamState::Playing : fail(Error::Handle, false);
}

bool Engine::fft(StreamHandle h, std::array<float, 512>& out) const {
  const auto stream = d->find(h);
  if (!stream || stream->state() != StreamState::Playing) {
    // A known stream that is not playing is no error: the result is false, with lastError() set to
    // Ok.
    return fail(stream ? Error::Ok : Error::Handle, false);
  }
  int latency = 0;
  {
    std::lock_guard lock(d->mutex);
    // Unlike in play(), the mixer can be null here, because release() may have run since the
    // stream was found.
    latency = d->mixer ? d->mixer->latencyFrames() : 0;
  }
  // The latency tells the stream how many frames are written but not yet heard, so the spectrum
  // can follow the sound at the listener's ear.
  return stream->fft(latency, out);
}

}  // namespace audio
