#pragma once
// One HTTP(S) GET per object, on Qt's network thread, reported on the thread
// that created the object (the main thread).
//
// Lifecycle: create with new, connect the signals, call getText() or
// getFile() once. Exactly one of done/failed is emitted, then the object
// deletes itself (deleteLater). An object whose signals nobody connects is a
// fire-and-forget request.
//
// Every request sends the agent text, bypasses every cache (no local cache,
// "Cache-Control: no-cache" and "Pragma: no-cache" to proxies), follows
// redirects (never from https to http) and gives up when no data arrives for
// `idleTimeoutMs`, or, with a total time-out set, when the whole answer has
// not arrived within it (a server that sends a byte now and then).
//
// Text mode: the body is handed over as bytes, whatever the HTTP status (an
// error page is a body like any other: callers look for what they need in
// it). A body of no bytes is a failure; so is one larger than `maxTextBytes`,
// unless setKeepTextPrefix(true) asked for its first `maxTextBytes` instead.
//
// File mode: the body goes to a temporary file beside the target, renamed
// onto the target only when everything declared arrived and the status is
// not an HTTP error (400 and above); otherwise the target stays as it was.
// With setKeepErrorPages(true) the status is not examined: an error page is a
// body like any other, and the caller looks at what arrived.
// An answer larger than `maxFileBytes` (when set) is a failure too.
// With setRequireLength(true) the server must declare the body's length, no
// larger than `maxFileBytes` (when set), and send it uncompressed (identity
// encoding is asked for); an answer without a length, with a larger one or
// compressed is a failure, refused before its body comes.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkReply;
class QSaveFile;

class Downloader : public QObject {
  Q_OBJECT
public:
  static constexpr qint64 defaultMaxTextBytes = 1024 * 1024;
  static constexpr int defaultIdleTimeoutMs = 30000;

  explicit Downloader(const QString& agent, QObject* parent = nullptr);
  ~Downloader() override;

  void setMaxTextBytes(qint64 bytes) { m_maxTextBytes = bytes; }
  void setIdleTimeoutMs(int ms) { m_idleTimeoutMs = ms; }
  void setKeepTextPrefix(bool keep) { m_keepTextPrefix = keep; }
  // 0: no limit.
  void setMaxFileBytes(qint64 bytes) { m_maxFileBytes = bytes; }
  void setRequireLength(bool require) { m_requireLength = require; }
  void setKeepErrorPages(bool keep) { m_keepErrorPages = keep; }
  void setTotalTimeoutMs(int ms) { m_totalTimeoutMs = ms; }  // 0: none

  void getText(const QUrl& url);
  void getFile(const QUrl& url, const QString& fileName);

Q_SIGNALS:
  void textDone(Downloader* downloader, const QByteArray& text);
  void fileDone(Downloader* downloader, const QString& fileName);
  void failed(Downloader* downloader, const QString& reason);
  void progress(qint64 received, qint64 total);

private:
  void start(const QUrl& url);
  void onReadyRead();
  void onFinished();
  void finishText();
  void finishFile();
  void fail(const QString& reason);
  void succeed();
  bool httpErrorStatus() const;
  bool answered() const;
  void checkDeclaredLength();

  QString m_agent;
  qint64 m_maxTextBytes = defaultMaxTextBytes;
  qint64 m_maxFileBytes = 0;
  int m_idleTimeoutMs = defaultIdleTimeoutMs;
  bool m_keepTextPrefix = false;
  bool m_requireLength = false;
  bool m_keepErrorPages = false;
  int m_totalTimeoutMs = 0;
  QNetworkReply* m_reply = nullptr;
  QByteArray m_text;
  QSaveFile* m_file = nullptr;  // null in text mode
  QString m_fileName;
  QString m_abortReason;  // why the reply was aborted: a cap hit or the total time-out
  bool m_reported = false;
};
