#pragma once
// The audio engine: internet and file streams decoded with FFmpeg, played
// through PulseAudio (or the test sink), with ICY metadata, buffer fill and
// an FFT of what is being heard.
//
// Lifecycle: construct once (cheap, opens nothing); init() opens the default
// output device; streams are created, played, stopped and freed by handle;
// release() ends every stream and closes the device; init() may be called
// again afterwards. All methods are called from the owner's thread (the main
// thread) unless marked "any thread". Streams run on engine threads of their
// own (network+demux, decode+output); nothing here blocks the caller for
// longer than the call needs, and freeing a stream interrupts a blocked read.
//
// Output: PulseAudio by default. ETEROFON_AUDIO_SINK selects the test sink:
//   "wav:/path/file.wav"  write the PCM that would be played to a WAV file;
//   "null"                discard it at real-time pace.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace audio {

using StreamHandle = std::uint32_t;  // 0 is never a valid handle

// Error codes, shown to the listener as "kod błędu: N". The numbers are ours
// and stable; docs/audio-errors.md lists them.
enum class Error : int {
  Ok = 0,
  Init = 8,         // the engine is not initialised
  NoDevice = 23,    // the output device cannot be opened (no sound server)
  FileOpen = 2,     // a file stream's file cannot be opened
  FileFormat = 41,  // not audio, or a format we cannot decode
  Timeout = 40,     // the server did not answer in time
  Connect = 20,     // host unreachable, connection refused or reset
  Http = 32,        // the server answered with an HTTP error status
  NoData = 44,      // the stream stopped delivering data while buffering
  Ended = 45,       // the stream ended (server closed it)
  Handle = 5,       // unknown or freed handle
  Unknown = -1,
};

// How much of the network buffer is filled. `end` is the buffer's capacity
// in bytes, or -1 when the stream has failed or ended; the fill percentage is
// (downloaded - consumed) * 100 / end.
struct BufferFill {
  std::int64_t end = -1;
  std::int64_t downloaded = 0;
  std::int64_t consumed = 0;
};

enum class StreamState {
  Connecting,  // opening, reading headers, filling the buffer
  Playing,     // sound is going out
  Paused,      // created but not (or no longer) played
  Stalled,     // played, but no data arrived for a while
  Ended,       // the server closed the stream / the file ended
  Failed,      // a network or decoding error
};

struct NetConfig {
  int bufferMs = 5000;           // network buffer length, applies to the next stream
  QString userAgent;             // sent as User-Agent
  bool followPlaylists = false;  // always false here: the program reads playlists itself
  bool preBuffer = false;        // always false here: the caller waits for the buffer
  int timeoutMs = 10000;         // connect / no-data time-out while connecting and buffering
  int openMs = 30000;            // the most opening may take in all (a server that trickles)
  QString caFile;                // https: certificates to trust instead of the system's (tests)

  friend bool operator==(const NetConfig&, const NetConfig&) = default;
};

class Engine {
public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Any thread: starts loading the decoding libraries on a thread of its
  // own, for a stream about to be opened. Otherwise the first stream loads
  // them when its answer has come, while the audio is still on its way.
  static void preload();

  // The engine's interface version: major in the high byte of the high 16
  // bits, minor below it (0x0204xxxx is 2.4). Any thread.
  static std::uint32_t version();

  bool init();     // default output device, 44100 Hz
  void release();  // ends every stream, closes the device
  bool isInitialised() const;
  // Any thread: the output device (the sound server) failed and could not be
  // opened again for longer than the grace time. Until then the engine keeps
  // trying, once a second, and playback goes on by itself when it is back.
  bool outputLost() const;
  void setOutputGraceMs(int ms);  // default 15 s
  Error lastError() const;        // of the last failed call on this thread; any thread

  void setNetConfig(const NetConfig& config);  // for the next stream created

  // Opens an http(s) stream (redirects followed, ICY metadata requested).
  // Blocks while connecting and reading the headers (call it off the main
  // thread); returns 0 and sets lastError() on failure. Any thread.
  StreamHandle openUrl(const QString& url);
  // Opens a sound file (MP3, WAV) that plays once and frees itself at its end.
  StreamHandle openFile(const QString& path);

  BufferFill bufferFill(StreamHandle h) const;  // any thread
  StreamState state(StreamHandle h) const;      // any thread
  // Any thread: waits until at least `bytes` are in the network buffer, the
  // download has ended, or `timeoutMs` has passed; true when the bytes are there.
  bool waitForBuffer(StreamHandle h, std::int64_t bytes, int timeoutMs) const;
  // Header lines as the server sent them ("icy-name:Radio", "icy-br:128"),
  // ICY ones first; empty when none. Any thread.
  QStringList headers(StreamHandle h) const;
  // The latest metadata block as received (StreamTitle='…';…), raw bytes;
  // null when none arrived yet. Any thread.
  QByteArray metadata(StreamHandle h) const;
  // Called on an engine thread on every new metadata block (repeats included).
  void setMetadataCallback(StreamHandle h, std::function<void()> callback);

  bool play(StreamHandle h);  // starts or resumes, never restarts; any thread
  bool stop(StreamHandle h);
  void free(StreamHandle h);                     // stops and frees; interrupts a blocked read
  bool setVolume(StreamHandle h, float volume);  // 0..1, smoothed; any thread
  std::optional<float> volume(StreamHandle h) const;
  bool isPlaying(StreamHandle h) const;  // false when stalled, ended or stopped

  // Magnitudes of a 1024-point FFT (Hann window, mono mix) of the last 1024
  // samples heard; bin k covers k * rate / 1024 Hz. A full-scale sine at a bin
  // centre reads about 0.5. False when nothing is playing.
  bool fft(StreamHandle h, std::array<float, 512>& out) const;

private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace audio
