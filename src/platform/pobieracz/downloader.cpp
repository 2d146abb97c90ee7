#include "platform/pobieracz/downloader.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

namespace {

// One manager for every request of the main thread; it lives as long as the
// application object, so no request outlives it.
QNetworkAccessManager* manager() {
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

Downloader::Downloader(const QString& agent, QObject* parent)
    : QObject(parent),
      m_agent(agent) {}

Downloader::~Downloader() {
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

void Downloader::getFile(const QUrl& url, const QString& fileName) {
  m_fileName = fileName;
  m_file = new QSaveFile(fileName);
  m_file->setDirectWriteFallback(false);
  if (!m_file->open(QIODevice::WriteOnly)) {
    const QString reason = m_file->errorString();
    QMetaObject::invokeMethod(
        this, [this, reason] { fail(reason); }, Qt::QueuedConnection);
    return;
  }
  start(url);
}

void Downloader::start(const QUrl& url) {
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::UserAgentHeader, m_agent);
  request.setRawHeader("Cache-Control", "no-cache");
  request.setRawHeader("Pragma", "no-cache");
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setTransferTimeout(m_idleTimeoutMs);
  if (m_requireLength)
    request.setRawHeader("Accept-Encoding", "identity");
  m_reply = manager()->get(request);
  if (m_requireLength)
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &Downloader::checkDeclaredLength);
  connect(m_reply, &QNetworkReply::readyRead, this, &Downloader::onReadyRead);
  connect(m_reply, &QNetworkReply::finished, this, &Downloader::onFinished);
  connect(m_reply, &QNetworkReply::downloadProgress, this, &Downloader::progress);
  if (m_totalTimeoutMs > 0) {
    QTimer::singleShot(m_totalTimeoutMs, this, [this] {
      if (m_reply && !m_reported && !m_reply->isFinished()) {
        m_abortReason = QStringLiteral("no complete answer within %1 ms").arg(m_totalTimeoutMs);
        m_reply->abort();
      }
    });
  }
}

void Downloader::onReadyRead() {
  if (!m_reply->isOpen())
    return;
  const QByteArray chunk = m_reply->readAll();
  if (m_file) {
    if (m_maxFileBytes > 0 && m_file->pos() + chunk.size() > m_maxFileBytes)
      m_abortReason = QStringLiteral("answer larger than %1 bytes").arg(m_maxFileBytes);
    else if (m_file->write(chunk) != chunk.size())
      m_abortReason = m_file->errorString();
  } else if (m_text.size() + chunk.size() > m_maxTextBytes && m_keepTextPrefix) {
    m_text += chunk.first(m_maxTextBytes - m_text.size());
    m_reply->disconnect(this);
    m_reply->abort();
    return finishText();
  } else if (m_text.size() + chunk.size() > m_maxTextBytes) {
    m_abortReason = QStringLiteral("answer larger than %1 bytes").arg(m_maxTextBytes);
  } else {
    m_text += chunk;
  }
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
  else if (declared.toLongLong() < 0 || (m_maxFileBytes > 0 && declared.toLongLong() > m_maxFileBytes))
    reason =
        QStringLiteral("declared length %1 above %2 bytes").arg(declared.toLongLong()).arg(m_maxFileBytes);
  else if (m_reply->hasRawHeader("Content-Encoding") &&
           m_reply->rawHeader("Content-Encoding").trimmed().toLower() != "identity")
    reason = QStringLiteral("compressed answer");
  if (reason.isEmpty())
    return;
  m_reply->disconnect(this);
  m_reply->abort();
  fail(reason);
}

void Downloader::onFinished() {
  if (m_reported)
    return;
  if (!m_abortReason.isEmpty())
    return fail(m_abortReason);
  onReadyRead();
  if (!m_abortReason.isEmpty())
    return fail(m_abortReason);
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
  if (m_keepErrorPages ? !answered() : httpErrorStatus())
    return fail(m_reply->errorString());
  if (m_requireLength)
    checkDeclaredLength();
  if (m_reported)
    return;
  // A compressed answer declares its compressed length; Qt itself reports a
  // connection closed early.
  const QVariant declared = m_reply->header(QNetworkRequest::ContentLengthHeader);
  const bool compressed = m_reply->hasRawHeader("Content-Encoding");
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
  return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() &&
         m_reply->error() != QNetworkReply::ProtocolFailure;
}

bool Downloader::httpErrorStatus() const {
  const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  return m_reply->error() != QNetworkReply::NoError || (status.isValid() && status.toInt() >= 400);
}

void Downloader::fail(const QString& reason) {
  if (m_reported)
    return;
  m_reported = true;
  if (m_file)
    m_file->cancelWriting();
  Q_EMIT failed(this, reason);
  deleteLater();
}

void Downloader::succeed() {
  deleteLater();
}
