#pragma once
// One playing thing: an internet stream or a sound file. Its demux thread
// reads packets into the network buffer; the mixer's thread decodes them
// and adds them to the output. Everything the caller asks is answered from
// atomics or under a short lock, never by waiting on the network.

#include "platform/audio/decoder.h"
#include "platform/audio/engine.h"
#include "platform/audio/packetqueue.h"
#include "platform/audio/spectrum.h"

#include <QByteArray>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct AVFormatContext;
struct AVIOContext;

namespace audio {

class HttpSource;

class Stream {
public:
  Stream(StreamHandle handle, bool autoFree);
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  StreamHandle handle() const { return m_handle; }
  bool autoFree() const { return m_autoFree; }

  // Caller's thread, before start(): connect / open and read up to the
  // first decodable packet.
  Error openUrl(const QString& url, const NetConfig& config);
  Error openFile(const QString& path);
  void start();  // starts the demux thread
  void abort();  // any thread: ends every wait of this stream at once
  void join();   // after abort()
  // True on the thread that reads the network once the stream runs, which is
  // where its metadata callback is called.
  bool onReaderThread() const { return m_demux.get_id() == std::this_thread::get_id(); }

  // Deleter for shared ownership: a stream whose last owner lets go on its
  // own reader thread (inside its metadata callback) is ended by another
  // thread, since a thread cannot join itself.
  static void destroy(Stream* stream);

  BufferFill bufferFill() const;
  bool waitForBuffered(std::int64_t bytes, int timeoutMs) {
    return m_queue.waitForBuffered(bytes, std::chrono::milliseconds(timeoutMs));
  }
  StreamState state() const;
  QStringList headers() const;
  QByteArray metadata() const;
  void setMetadataCallback(std::function<void()> callback);
  void setPlaying(bool playing);
  bool playing() const { return m_playing; }
  void setVolume(float volume);
  float volume() const { return m_volume; }
  bool fft(int delay, std::array<float, 512>& out) const;

  // Mixer's thread: adds `frames` frames of this stream to `out`.
  void mixInto(float* out, int frames);
  bool drained() const { return m_drained; }

private:
  enum class Source { Running, Ended, Failed };

  Error openFfmpegUrl(const std::string& url, const NetConfig& config);
  void setHttp(std::unique_ptr<HttpSource> http);
  bool openTimedOut() const;
  Error openDemuxer(const char* url, AVIOContext* pb, const std::string& contentType);
  Error readFirstAudio();
  void setCapacity(int bufferMs, std::int64_t headerBitrate);
  void demuxLoop();
  void pollFfmpegMetadata();
  void onMetadata(std::string_view block);
  int readNetwork(std::uint8_t* buffer, int size);
  static int readNetworkThunk(void* opaque, std::uint8_t* buffer, int size);
  static int interruptThunk(void* opaque);
  int fill(int frames);
  void applyGain(float* out, int frames);

  const StreamHandle m_handle;
  const bool m_autoFree;

  // Set while opening (caller's thread), read-only afterwards. abort() reads
  // the pointer from any thread, so replacing it takes m_httpMutex.
  std::mutex m_httpMutex;
  std::unique_ptr<HttpSource> m_http;
  // Written before opening, by the opener.
  std::chrono::steady_clock::time_point m_openDeadline = std::chrono::steady_clock::time_point::max();
  AVFormatContext* m_format = nullptr;
  int m_audioIndex = -1;
  std::string m_lastFfmpegMeta;  // demux thread
  QStringList m_headers;
  Error m_readError = Error::Ok;      // written by whichever thread reads the network
  int m_gatherBytes = 1;              // written while opening: what the reader lets gather when well ahead
  std::atomic<bool> m_opening{true};  // written by the opener

  std::atomic<bool> m_aborted{false};             // written by abort(), any thread
  std::atomic<Source> m_source{Source::Running};  // written by the demux thread
  std::atomic<Error> m_sourceError{Error::Ok};    // written by the demux thread
  std::atomic<bool> m_played{false};              // written by the caller's thread
  std::atomic<bool> m_playing{false};             // written by the caller's thread
  std::atomic<bool> m_restartRamp{false};         // set by the caller, cleared by the mixer
  std::atomic<float> m_volume{1.0f};              // written by the caller's thread
  std::atomic<bool> m_stalled{false};             // written by the mixer's thread
  std::atomic<bool> m_drained{false};             // written by the mixer's thread

  PacketQueue m_queue;
  std::thread m_demux;

  // Mixer's thread only (the opener before the stream is shared).
  Decoder m_decoder;
  std::vector<float> m_pcm;
  std::size_t m_pcmPos = 0;
  std::vector<float> m_scratch;
  float m_gain = 0.0f;

  Spectrum m_spectrum;

  mutable std::mutex m_metaMutex;
  QByteArray m_metadata;             // guarded by m_metaMutex; written by the network reader
  std::function<void()> m_callback;  // guarded by m_metaMutex; written by the caller
};

}  // namespace audio
