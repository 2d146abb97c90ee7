#pragma once
// A plain-http (and ICY) client for one radio stream: connects, sends the
// request, reads the head, follows redirects, then hands out the audio bytes
// with the metadata blocks taken out. Every wait can be cut short at once
// from another thread by interrupt().

#include "platform/audio/engine.h"
#include "platform/audio/icyprotocol.h"

#include <QUrl>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

struct addrinfo;

namespace audio {

class HttpSource {
public:
  enum ReadResult { TimedOut = -1, Closed = 0, Failed = -2, Interrupted = -3 };

  HttpSource(std::string userAgent, int timeoutMs);
  ~HttpSource();
  HttpSource(const HttpSource&) = delete;
  HttpSource& operator=(const HttpSource&) = delete;

  // Connects and reads the head, following up to 5 redirects. Only http
  // and https addresses are opened, and no redirect leads elsewhere
  // (webaddress): anything else is FileOpen. When a redirect leads to https,
  // returns Ok with otherScheme() set and the target in url(). Caller's thread.
  Error open(const QUrl& url);
  bool otherScheme() const { return m_otherScheme; }
  const QUrl& url() const { return m_url; }
  const icy::ResponseHead& head() const { return m_head; }

  // Audio bytes (> 0), Closed at the end of the body, or a ReadResult. Waits
  // at most the time-out. Metadata blocks go to onMetadata on this thread.
  int read(char* buffer, int size);
  void setMetadataHandler(std::function<void(std::string_view)> handler);
  std::int64_t received() const { return m_received; }

  void interrupt();  // any thread

  // Until changed, a wait for data ends only once `bytes` have arrived (or
  // the end, an error, an interrupt or the time-out): a stream that comes in
  // small segments wakes the reader less often. Reading thread.
  void setLowWater(int bytes);

  // Until cleared, every wait ends at `deadline` as a time-out, however
  // often bytes trickle in: opening is bounded in all, not only per gap.
  void setDeadline(std::chrono::steady_clock::time_point deadline) { m_deadline = deadline; }
  void clearDeadline() { m_deadline.reset(); }

private:
  Error resolve(const QUrl& url, ::addrinfo*& found);
  bool deadlinePassed() const;
  Error connectTo(const QUrl& url);
  Error sendRequest(const QUrl& url);
  Error readHead();
  bool waitFor(int fd, short events);
  bool waitFor(short events) { return waitFor(m_fd, events); }
  int receive(char* buffer, int size);
  void closeSocket();

  std::string m_userAgent;
  int m_timeoutMs;
  int m_fd = -1;
  int m_wakeFd = -1;                       // eventfd; written by interrupt() on any thread
  int m_lowWater = 1;                      // the socket's SO_RCVLOWAT; the reading thread
  std::atomic<bool> m_interrupted{false};  // written by interrupt()
  bool m_timedOut = false;
  std::optional<std::chrono::steady_clock::time_point> m_deadline;  // the reading thread
  bool m_otherScheme = false;
  QUrl m_url;
  icy::ResponseHead m_head;
  icy::Deinterleaver m_icy;
  std::string m_body;   // raw body bytes read with the head
  std::string m_audio;  // de-interleaved audio not yet handed out
  std::size_t m_audioPos = 0;
  std::int64_t m_received = 0;
  std::function<void(std::string_view)> m_onMetadata;
};

}  // namespace audio
