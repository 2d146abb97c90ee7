#pragma once
// One small text over plain http, read on the caller's thread with the
// engine's own client: for the moments before the application's downloader
// can run (no event loop yet). Redirects are followed within http; the body
// is read to the server's close. Anything unusual gives nothing, so the
// caller can fall back to its ordinary download: another scheme (https), an
// HTTP error status, an empty body, one over `maxBytes`, a time-out.

#include <QByteArray>
#include <QUrl>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace audio {

class HttpSource;

class TextFetch {
public:
  // `timeoutMs` bounds each wait for the server, `totalMs` the whole fetch.
  TextFetch(std::string userAgent, int timeoutMs, int totalMs, std::int64_t maxBytes);
  ~TextFetch();
  TextFetch(const TextFetch&) = delete;
  TextFetch& operator=(const TextFetch&) = delete;

  // Caller's thread; once per object.
  std::optional<QByteArray> get(const QUrl& url);
  // After get() gave nothing: the server could not be reached, or did not
  // answer or went quiet in time, so an ordinary download would only fail
  // the same way after the same wait.
  bool unreachable() const { return m_unreachable; }
  // Any thread, also before get(): the fetch ends at once with nothing.
  void interrupt();

private:
  std::unique_ptr<HttpSource> m_http;
  int m_totalMs;
  std::int64_t m_maxBytes;
  bool m_unreachable = false;
};

}  // namespace audio
