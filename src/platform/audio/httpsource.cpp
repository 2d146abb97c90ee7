/*
 * Fetches one stream over a non-blocking socket. open() resolves, connects, sends the request and
 * reads the head for each hop of a redirect chain; read() then runs the body through the
 * de-interleaver and hands out the audio. Blocking points go through waitFor(), which polls the
 * wanted descriptor together with the wake-up eventfd, so that interrupt() from another thread
 * ends them. After a failed wait, m_timedOut tells a time-out from an interrupt or error. Body
 * bytes that arrived with the head wait in m_body and are used before the socket is read again.
 */
#include "platform/audio/httpsource.h"

#include "platform/address/webaddress.h"

#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace audio {
namespace {

constexpr int kMaxRedirects = 5;

bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One name look-up on a thread of its own. getaddrinfo cannot be cut short,
// so the asking thread waits on `doneFd` beside its wake-up descriptor and may
// leave early; whichever side lets go last frees the state.
struct Lookup {
  std::mutex mutex;
  addrinfo* result = nullptr;  // guarded by mutex; written by the look-up thread
  int status = EAI_SYSTEM;     // guarded by mutex; written by the look-up thread
  const int doneFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);

  // Runs on whichever thread drops the last reference; `result` is still set here when the asking
  // thread left before the answer came.
  ~Lookup() {
    if (result) {
      ::freeaddrinfo(result);
    }
    if (doneFd >= 0) {
      ::close(doneFd);
    }
  }
};

}  // namespace

HttpSource::HttpSource(std::string userAgent, int timeoutMs)
    : m_userAgent(std::move(userAgent)),
      m_timeoutMs(timeoutMs),
      m_wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

HttpSource::~HttpSource() {
  closeSocket();
  if (m_wakeFd >= 0) {
    ::close(m_wakeFd);
  }
}

// The flag is set before the eventfd is written, so a thread woken by the descriptor already sees
// it. Neither is ever reset here: an interrupt is final for this object, and later waits return at
// once.
void HttpSource::interrupt() {
  m_interrupted = true;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

void HttpSource::setMetadataHandler(std::function<void(std::string_view)> handler) {
  m_onMetadata = std::move(handler);
}

void HttpSource::closeSocket() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  // A new socket starts with the system's default of 1; keeping the old value would make
  // setLowWater() skip a call the new socket needs.
  m_lowWater = 1;
}

void HttpSource::setLowWater(int bytes) {
  bytes = std::max(bytes, 1);
  // The value is remembered only once the socket has taken it, so a failed call is tried again
  // next time. Without a socket nothing is stored.
  if (bytes != m_lowWater && m_fd >= 0 &&
      ::setsockopt(m_fd, SOL_SOCKET, SO_RCVLOWAT, &bytes, sizeof bytes) == 0) {
    m_lowWater = bytes;
  }
}

bool HttpSource::deadlinePassed() const {
  return m_deadline && std::chrono::steady_clock::now() >= *m_deadline;
}

// Waits for the socket or an interrupt; false on interrupt or time-out.
bool HttpSource::waitFor(int fd, short events) {
  pollfd fds[2] = {{fd, events, 0}, {m_wakeFd, POLLIN, 0}};
  // Cleared first, so that callers checking it after a false return see the outcome of this wait
  // and not of an earlier one.
  m_timedOut = false;
  for (;;) {
    int timeoutMs = m_timeoutMs;
    if (m_deadline) {
      // Rounded up: with 0.4 ms left, rounding down would give poll 0 and report a time-out too
      // early. A deadline already past is clamped to 0, which only checks readiness.
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(*m_deadline - std::chrono::steady_clock::now());
      timeoutMs = static_cast<int>(std::clamp<long long>(left.count(), 0, m_timeoutMs));
    }
    const int n = ::poll(fds, 2, timeoutMs);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    // Tested before n == 0, so an interrupt that coincides with the time-out is not reported as
    // one.
    if (m_interrupted || n < 0) {
      return false;
    }
    if (n == 0) {
      m_timedOut = true;
      return false;
    }
    // Error and hang-up events count as ready too; the caller's next socket call brings the
    // failure to light.
    return true;
  }
}

// Looks the host up; an interrupt or the time-out ends the wait at once even
// while the resolver hangs.
Error HttpSource::resolve(const QUrl& url, addrinfo*& found) {
  auto lookup = std::make_shared<Lookup>();
  if (lookup->doneFd < 0) {
    return Error::Connect;
  }
  const std::string host = url.host().toStdString();
  const std::string port = std::to_string(url.port(80));
  try {
    // Captures copies and the shared state but not `this`, because the detached thread may outlive
    // the HttpSource.
    std::thread([lookup, host, port] {
      addrinfo hints{};
      hints.ai_family = AF_UNSPEC;
      hints.ai_socktype = SOCK_STREAM;
      addrinfo* result = nullptr;
      const int status = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &result);
      // Locked only after getaddrinfo has returned, so the lock is not held during a slow look-up.
      std::lock_guard lock(lookup->mutex);
      lookup->status = status;
      lookup->result = result;
      const std::uint64_t one = 1;
      [[maybe_unused]] const ssize_t n = ::write(lookup->doneFd, &one, sizeof one);
    }).detach();
  } catch (const std::system_error&) {
    return Error::Connect;
  }
  if (!waitFor(lookup->doneFd, POLLIN)) {
    return m_timedOut ? Error::Timeout : Error::Connect;
  }
  std::lock_guard lock(lookup->mutex);
  if (lookup->status != 0) {
    return Error::Connect;
  }
  // Ownership passes to the caller, and the null left behind keeps ~Lookup from freeing the list a
  // second time; connectTo() frees it.
  found = std::exchange(lookup->result, nullptr);
  return Error::Ok;
}

Error HttpSource::connectTo(const QUrl& url) {
  closeSocket();
  addrinfo* found = nullptr;
  if (const Error error = resolve(url, found); error != Error::Ok) {
    return error;
  }
  Error error = Error::Connect;
  // Tries the addresses in the resolver's order, each with its own time-out unless the deadline is
  // nearer. If none connects, one attempt that timed out is enough to make the result Timeout.
  for (addrinfo* ai = found; ai && !m_interrupted; ai = ai->ai_next) {
    m_fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (m_fd < 0) {
      continue;
    }
    if (::connect(m_fd, ai->ai_addr, ai->ai_addrlen) == 0) {
      error = Error::Ok;
      break;
    }
    // A socket becomes writable when a pending connect fails as well as when it succeeds, so
    // SO_ERROR has to decide.
    if (errno == EINPROGRESS && waitFor(POLLOUT)) {
      int soError = 0;
      socklen_t len = sizeof soError;
      ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &soError, &len);
      if (soError == 0) {
        error = Error::Ok;
        break;
      }
    } else if (m_timedOut) {
      error = Error::Timeout;
    }
    closeSocket();
  }
  ::freeaddrinfo(found);
  return error;
}

Error HttpSource::sendRequest(const QUrl& url) {
  QByteArray path = url.path(QUrl::FullyEncoded).toUtf8();
  if (path.isEmpty()) {
    path = "/";
  }
  if (url.hasQuery()) {
    path += '?' + url.query(QUrl::FullyEncoded).toUtf8();
  }
  QByteArray hostHeader = url.host(QUrl::FullyEncoded).toUtf8();
  // port() is -1 when the address names none; the header then carries the host alone.
  if (url.port() > 0) {
    hostHeader += ':' + QByteArray::number(url.port());
  }
  // Asking as HTTP/1.0 keeps a conforming server from using chunked transfer coding, which read()
  // does not decode. Icy-MetaData asks for the interleaved blocks that m_icy takes out.
  QByteArray request = "GET " + path + " HTTP/1.0\r\nHost: " + hostHeader +
                       "\r\nUser-Agent: " + QByteArray::fromStdString(m_userAgent) +
                       "\r\nAccept: */*\r\nIcy-MetaData: 1\r\nConnection: close\r\n\r\n";
  qsizetype sent = 0;
  while (sent < request.size()) {
    // send may take only part of the request, hence the offset. MSG_NOSIGNAL turns a closed peer
    // into an error return instead of a SIGPIPE.
    const ssize_t n = ::send(m_fd, request.constData() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += n;
    } else if (n < 0 && errno == EAGAIN) {
      if (!waitFor(POLLOUT)) {
        return m_timedOut ? Error::Timeout : Error::Connect;
      }
    } else {
      return Error::Connect;
    }
  }
  return Error::Ok;
}

int HttpSource::receive(char* buffer, int size) {
  for (;;) {
    // Checked before every recv: a sender that always has some bytes ready would never bring the
    // loop to waitFor(), where the deadline is otherwise applied.
    if (deadlinePassed()) {
      m_timedOut = true;
      return TimedOut;
    }
    const ssize_t n = ::recv(m_fd, buffer, static_cast<std::size_t>(size), 0);
    if (n >= 0) {
      return static_cast<int>(n);
    }
    if (errno == EINTR) {
      continue;
    }
    if (errno != EAGAIN) {
      return Failed;
    }
    if (!waitFor(POLLIN)) {
      return m_interrupted ? Interrupted : (m_timedOut ? TimedOut : Failed);
    }
  }
}

Error HttpSource::readHead() {
  std::string data;
  char chunk[4096];
  for (;;) {
    const std::size_t end = icy::headEnd(data);
    if (end != std::string::npos) {
      std::optional<icy::ResponseHead> head = icy::parseHead(std::string_view(data).substr(0, end));
      if (!head) {
        return Error::FileFormat;
      }
      m_head = std::move(*head);
      m_body = data.substr(end);
      return Error::Ok;
    }
    // Comes after the search for the end, so a head is still accepted if it completes in the chunk
    // that crosses the limit: at most 16384 + 4096 bytes are held.
    if (data.size() > icy::kMaxHeadBytes) {
      return Error::FileFormat;
    }
    const int n = receive(chunk, sizeof chunk);
    if (n == TimedOut) {
      return Error::Timeout;
    }
    if (n <= 0) {
      // Data that is not an HTTP head at all (a bare stream) ends here too.
      return n == 0 && !data.empty() ? Error::FileFormat : Error::Connect;
    }
    data.append(chunk, static_cast<std::size_t>(n));
    // Once the first line is whole it is parsed alone, so a reply that is not HTTP or ICY fails
    // now rather than after the size limit.
    if (data.size() >= 5 && !icy::parseHead(data.substr(0, data.find('\n'))) &&
        data.find('\n') != std::string::npos) {
      return Error::FileFormat;
    }
  }
}

Error HttpSource::open(const QUrl& start) {
  if (!webaddress::allowed(start)) {
    return Error::FileOpen;
  }
  m_url = start;
  // Hop 0 is the address itself, so up to six requests are made; a sixth redirect leaves the loop
  // and gives Error::Http.
  for (int hop = 0; hop <= kMaxRedirects; ++hop) {
    if (m_url.scheme().toLower() != QLatin1String("http")) {
      m_otherScheme = true;
      return Error::Ok;
    }
    if (m_interrupted) {
      return Error::Connect;
    }
    Error error = connectTo(m_url);
    if (error == Error::Ok) {
      error = sendRequest(m_url);
    }
    if (error == Error::Ok) {
      error = readHead();
    }
    if (error != Error::Ok) {
      return error;
    }
    if (isRedirect(m_head.status) && !m_head.location.empty()) {
      const QUrl target = m_url.resolved(QUrl(QString::fromStdString(m_head.location)));
      if (!webaddress::redirectAllowed(m_url, target)) {
        return Error::FileOpen;
      }
      m_url = target;
      continue;
    }
    // Also catches a redirect status that came without a Location.
    if (m_head.status >= 300) {
      return Error::Http;
    }
    m_icy = icy::Deinterleaver(m_head.metaInt);
    return Error::Ok;
  }
  return Error::Http;
}

int HttpSource::read(char* buffer, int size) {
  // Loops because a chunk may hold nothing but metadata; returning 0 for it would look like
  // Closed.
  while (m_audioPos >= m_audio.size()) {
    m_audio.clear();
    m_audioPos = 0;
    std::string raw;
    if (!m_body.empty()) {
      raw.swap(m_body);
    } else {
      char chunk[8192];
      const int n = receive(chunk, sizeof chunk);
      if (n <= 0) {
        return n;
      }
      raw.assign(chunk, static_cast<std::size_t>(n));
    }
    // Counts raw body bytes, metadata and length bytes included.
    m_received += static_cast<std::int64_t>(raw.size());
    m_icy.feed(raw, m_audio, [this](std::string_view block) {
      if (m_onMetadata) {
        m_onMetadata(block);
      }
    });
  }
  const int n =
      static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(size), m_audio.size() - m_audioPos));
  std::memcpy(buffer, m_audio.data() + m_audioPos, static_cast<std::size_t>(n));
  m_audioPos += static_cast<std::size_t>(n);
  return n;
}

}  // namespace audio
