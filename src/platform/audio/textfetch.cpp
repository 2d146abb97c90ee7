/*
 * Fetches one body by opening the connection and gathering chunks of up to 8192 bytes until the
 * server closes, with the deadline set once, before the opening, from m_totalMs.
 */
#include "platform/audio/textfetch.h"

#include "platform/audio/httpsource.h"

#include <chrono>

namespace audio {

TextFetch::TextFetch(std::string userAgent, int timeoutMs, int totalMs, std::int64_t maxBytes)
    : m_http(std::make_unique<HttpSource>(std::move(userAgent), timeoutMs)),
      m_totalMs(totalMs),
      m_maxBytes(maxBytes) {}

TextFetch::~TextFetch() = default;

void TextFetch::interrupt() {
  m_http->interrupt();
}

std::optional<QByteArray> TextFetch::get(const QUrl& url) {
  m_http->setDeadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(m_totalMs));
  const Error opened = m_http->open(url);
  if (opened != Error::Ok || m_http->otherScheme()) {
    m_unreachable = opened == Error::Timeout || opened == Error::Connect;
    return std::nullopt;
  }
  QByteArray text;
  char chunk[8192];
  for (;;) {
    const int n = m_http->read(chunk, sizeof chunk);
    if (n == HttpSource::Closed)
      break;
    // A body over the limit is no network failure: with m_maxBytes at 10000, chunks of 8192 and
    // 2000 make 10192, which gives nothing but leaves unreachable() false.
    if (n < 0 || text.size() + n > m_maxBytes) {
      m_unreachable = n == HttpSource::TimedOut || n == HttpSource::Failed;
      return std::nullopt;
    }
    text.append(chunk, n);
  }
  if (text.isEmpty())
    return std::nullopt;
  return text;
}

}  // namespace audio
