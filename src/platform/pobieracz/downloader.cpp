/*
 * Fetches one web address into memory or into a file, emits textDone, fileDone or failed, and then
 * deletes itself, so an instance must live on the heap. start sends the request and sets a
 * deadline; redirects, the declared length and the size of the body are checked while it runs, and
 * onFinished judges the result. Most checks stop a request by setting m_abortReason and aborting
 * the reply, whose finished signal then leads to fail. m_reported marks that a result has gone
 * out.
 */
#include "platform/pobieracz/downloader.h"

#include "platform/address/webaddress.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace {

Downloader::Pace g_pace;  // main thread

// One manager for every request of the main thread; it lives as long as the
// application object, so no request outlives it.
QNetworkAccessManager* manager() {
  // The QPointer turns null when the application object deletes the manager, so a later
  // application object gets a new one.
  static QPointer<QNetworkAccessManager> shared;
  if (!shared)
    shared = new QNetworkAccessManager(QCoreApplication::instance());
  return shared;
}

// Errors below 200 are the transport's (no connection, time-out, TLS, proxy);
// the rest come with an HTTP status and a body.
bool transportError(QNetworkReply::NetworkError error) {
  return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

}  // namespace

Downloader::Pace Downloader::pace() {
  return g_pace;
}

void Downloader::setPace(const Pace& pace) {
  g_pace = pace;
}

// Set-up time plus the time `bytes` take at the given rate, rounded up to a whole millisecond.
// Whole seconds and the rest are worked out apart so that a huge `bytes` is not multiplied by
// 1000. At 1000 bytes per second with 5000 ms of set-up, 2500 bytes give 5000 + 2000 + 500 = 7500
// ms. A rate below 1 counts as 1, negative sizes and set-up times as 0.
qint64 Downloader::deadlineMs(qint64 bytes, const Pace& pace) {
  const qint64 rate = std::max<qint64>(pace.bytesPerSecond, 1);
  const qint64 seconds = std::max<qint64>(bytes, 0) / rate;
  const qint64 rest = std::max<qint64>(bytes, 0) % rate;
  return std::max(pace.setupMs, 0) + seconds * 1000 + (rest * 1000 + rate - 1) / rate;
}

// The pace is copied here: a later setPace affects only downloaders created after it.
Downloader::Downloader(const QString& agent, QObject* parent)
    : QObject(parent),
      m_agent(agent),
      m_pace(g_pace) {}

Downloader::~Downloader() {
  // Disconnected first, because abort() emits finished at once and would call onFinished during
  // destruction.
  if (m_reply) {
    m_reply->disconnect(this);
    m_reply->abort();
    m_reply->deleteLater();
  }
  if (m_file)
    m_file->cancelWriting();
  delete m_file;
}

void Downloader::getText(const QUrl& url) {
  start(url);
}

// QSaveFile writes to a temporary file and puts it in place of `fileName` only on commit, so an
// existing file stays whole until the download has succeeded.
void Downloader::getFile(const QUrl& url, const QString& fileName) {
  m_fileName = fileName;
  m_file = new QSaveFile(fileName);
  // Where no temporary file can be made, open() fails instead of writing straight over the target.
  m_file->setDirectWriteFallback(false);
  if (!m_file->open(QIODevice::WriteOnly)) {
    const QString reason = m_file->errorString();
    // Queued so that failed is not emitted before getFile has returned.
    QMetaObject::invokeMethod(
        this, [this, reason] { fail(reason); }, Qt::QueuedConnection);
    return;
  }
  start(url);
}

void Downloader::start(const QUrl& url) {
  if (!webaddress::allowed(url)) {
    const QString reason = QStringLiteral("not an http(s) address: %1").arg(url.toDisplayString());
    QMetaObject::invokeMethod(
        this, [this, reason] { fail(reason); }, Qt::QueuedConnection);
    return;
  }
  // The address being fetched now; onRedirected judges the next one against it.
  m_at = url;
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::UserAgentHeader, m_agent);
  request.setRawHeader("Cache-Control", "no-cache");
  request.setRawHeader("Pragma", "no-cache");
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  // Each redirect waits for onRedirected to allow it.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  // Limits only the time without any data. An answer that trickles in can keep within it for ever,
  // which is why there is a deadline as well.
  request.setTransferTimeout(m_idleTimeoutMs);
  // A compressed answer would declare its compressed length, which says nothing about the size of
  // the file written.
  if (m_requireLength)
    request.setRawHeader("Accept-Encoding", "identity");
  m_reply = manager()->get(request);
  if (m_requireLength)
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &Downloader::checkDeclaredLength);
  connect(m_reply, &QNetworkReply::redirected, this, &Downloader::onRedirected);
  connect(m_reply, &QNetworkReply::readyRead, this, &Downloader::onReadyRead);
  connect(m_reply, &QNetworkReply::finished, this, &Downloader::onFinished);
  connect(m_reply, &QNetworkReply::downloadProgress, this, &Downloader::progress);
  m_sinceStart.start();
  // A total time-out that is set wins. Otherwise a request that needs a declared length gets only
  // the set-up time at first, and one that does not gets the time for the largest answer allowed.
  if (m_totalTimeoutMs > 0)
    armDeadline(m_totalTimeoutMs);
  else if (m_requireLength)
    armDeadline(m_pace.setupMs);  // until the length is declared (checkDeclaredLength)
  else
    armDeadline(deadlineMs(m_file ? m_maxFileBytes : m_maxTextBytes, m_pace));
}

// The request ends `ms` after it started, whatever still comes.
void Downloader::armDeadline(qint64 ms) {
  if (!m_deadline) {
    m_deadline = new QTimer(this);
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] {
      if (m_reply && !m_reported && !m_reply->isFinished()) {
        m_abortReason = QStringLiteral("no complete answer within %1 ms").arg(m_sinceStart.elapsed());
        m_reply->abort();
      }
    });
  }
  // `ms` counts from the start of the request, so re-arming does not grant the elapsed time again:
  // 7500 asked for after 1200 leaves 6300. A moment already past gives 0 and fires on the next
  // turn of the event loop.
  const qint64 left = std::clamp<qint64>(ms - m_sinceStart.elapsed(), 0, INT_MAX);
  m_deadline->start(static_cast<int>(left));
}

void Downloader::onRedirected(const QUrl& target) {
  if (m_reported)
    return;
  // Each hop is judged from the one before it, not from the first address.
  if (!webaddress::redirectAllowed(m_at, target)) {
    m_abortReason = QStringLiteral("redirect to a refused address: %1").arg(target.toDisplayString());
    m_reply->abort();
    return;
  }
  m_at = target;
  // Under the user-verified policy Qt follows the redirect only once this signal of the reply is
  // emitted.
  Q_EMIT m_reply->redirectAllowed();
}

void Downloader::onReadyRead() {
  // An aborted reply is closed and has nothing to read.
  if (!m_reply->isOpen())
    return;
  const QByteArray chunk = m_reply->readAll();
  if (m_file) {
    // Checked before writing, so the file never grows past the limit; an answer of exactly that
    // size passes.
    if (m_file->pos() + chunk.size() > m_maxFileBytes)
      m_abortReason = QStringLiteral("answer larger than %1 bytes").arg(m_maxFileBytes);
    else if (m_file->write(chunk) != chunk.size())
      m_abortReason = m_file->errorString();
  } else if (m_text.size() + chunk.size() > m_maxTextBytes && m_keepTextPrefix) {
    // Fills the text up to the limit: with 900 of 1000 bytes held, a chunk of 300 gives its first
    // 100.
    m_text += chunk.first(m_maxTextBytes - m_text.size());
    // Disconnected before the abort, whose finished signal would otherwise reach onFinished and
    // count as a transport error.
    m_reply->disconnect(this);
    m_reply->abort();
    return finishText();
  } else if (m_text.size() + chunk.size() > m_maxTextBytes) {
    m_abortReason = QStringLiteral("answer larger than %1 bytes").arg(m_maxTextBytes);
  } else {
    m_text += chunk;
  }
  // For a running reply, abort() emits finished and onFinished reports the reason. When onFinished
  // itself made this call the reply has already ended, so it looks at the reason again afterwards.
  if (!m_abortReason.isEmpty())
    m_reply->abort();
}

// Refuses, before the body comes, an answer the file request cannot accept.
void Downloader::checkDeclaredLength() {
  const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (m_reported || !status.isValid() || (status.toInt() >= 300 && status.toInt() < 400))
    return;  // no answer yet, or a redirect that is followed
  const QVariant declared = m_reply->header(QNetworkRequest::ContentLengthHeader);
  QString reason;
  if (!declared.isValid())
    reason = QStringLiteral("no declared length");
  else if (declared.toLongLong() < 0 || declared.toLongLong() > m_maxFileBytes)
    reason =
        QStringLiteral("declared length %1 above %2 bytes").arg(declared.toLongLong()).arg(m_maxFileBytes);
  else if (m_reply->hasRawHeader("Content-Encoding") &&
           m_reply->rawHeader("Content-Encoding").trimmed().toLower() != "identity")
    reason = QStringLiteral("compressed answer");
  if (reason.isEmpty()) {
    // The length is known now, so the set-up deadline gives way to one that fits it; a total
    // time-out stays as it was.
    if (m_totalTimeoutMs <= 0)
      armDeadline(deadlineMs(declared.toLongLong(), m_pace));
    return;
  }
  // The reason is reported directly below, so the abort must not arrive in onFinished first.
  m_reply->disconnect(this);
  m_reply->abort();
  fail(reason);
}

void Downloader::onFinished() {
  if (m_reported)
    return;
  if (!m_abortReason.isEmpty())
    return fail(m_abortReason);
  // Takes what is still unread in the reply before the result is judged.
  onReadyRead();
  if (!m_abortReason.isEmpty())
    return fail(m_abortReason);
  // An HTTP error status is let through here: a text request delivers the body of an error page,
  // and finishFile decides for files.
  if (transportError(m_reply->error()))
    return fail(m_reply->errorString());
  if (m_file)
    finishFile();
  else
    finishText();
}

void Downloader::finishText() {
  if (m_text.isEmpty())
    return fail(QStringLiteral("empty answer"));
  m_reported = true;
  Q_EMIT textDone(this, m_text);
  succeed();
}

void Downloader::finishFile() {
  // With m_keepErrorPages the page of a 404 is saved like any other answer; without it a status of
  // 400 or above fails.
  if (m_keepErrorPages ? !answered() : httpErrorStatus())
    return fail(m_reply->errorString());
  if (m_requireLength)
    checkDeclaredLength();
  // A refusal by checkDeclaredLength has already called fail, and the file must not be committed
  // after that.
  if (m_reported)
    return;
  // A compressed answer declares its compressed length; Qt itself reports a
  // connection closed early.
  const QVariant declared = m_reply->header(QNetworkRequest::ContentLengthHeader);
  const bool compressed = m_reply->hasRawHeader("Content-Encoding");
  // 500 bytes declared and 480 written is a failure, although the transport reported none.
  if (declared.isValid() && !compressed && declared.toLongLong() != m_file->size())
    return fail(QStringLiteral("incomplete answer"));
  if (!m_file->commit())
    return fail(m_file->errorString());
  m_reported = true;
  Q_EMIT fileDone(this, m_fileName);
  succeed();
}

// An HTTP answer arrived, whatever its status (the transport's errors are
// handled before).
bool Downloader::answered() const {
  // A broken protocol counts as no answer even when a status was read.
  return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() &&
         m_reply->error() != QNetworkReply::ProtocolFailure;
}

bool Downloader::httpErrorStatus() const {
  const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  return m_reply->error() != QNetworkReply::NoError || (status.isValid() && status.toInt() >= 400);
}

// The first reason wins; later calls do nothing. After cancelWriting the temporary file can no
// longer be committed, so the target keeps its old content.
void Downloader::fail(const QString& reason) {
  if (m_reported)
    return;
  m_reported = true;
  if (m_file)
    m_file->cancelWriting();
  Q_EMIT failed(this, reason);
  // Deferred, because this often runs inside a signal of the reply or the timer, and receivers
  // still hold the pointer just emitted.
  deleteLater();
}

void Downloader::succeed() {
  deleteLater();
}
