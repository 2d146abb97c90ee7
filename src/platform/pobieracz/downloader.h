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
// "Cache-Control: no-cache" and "Pragma: no-cache" to proxies) and follows
// redirects. Only http and https addresses are fetched: the first address
// and each redirect's target are checked (webaddress), and a redirect never
// leads from https to http; anything else is a failure.
//
// Every request ends: it gives up when no data arrives for `idleTimeoutMs`,
// and when the whole answer has not arrived within its total deadline (a
// server that sends a byte now and then). The deadline is sized to the
// request's cap: the pace's setup time plus the cap at the pace's rate, the
// slowest link downloads are sized for. A request that needs a declared
// length gets the setup time for the answer's head, then the declared
// length at that rate (an installer of 50 MB: under two hours). A total
// time-out set explicitly replaces the deadline.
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
// An answer larger than `maxFileBytes` is a failure too.
// With setRequireLength(true) the server must declare the body's length, no
// larger than `maxFileBytes`, and send it uncompressed (identity encoding is
// asked for); an answer without a length, with a larger one or compressed is
// a failure, refused before its body comes.

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkReply;
class QSaveFile;
class QTimer;

class Downloader : public QObject {
  Q_OBJECT
public:
  static constexpr qint64 defaultMaxTextBytes = 1024 * 1024;
  static constexpr qint64 defaultMaxFileBytes = defaultMaxTextBytes;
  static constexpr int defaultIdleTimeoutMs = 30000;

  // What every deadline is sized by. docs/downloads.md gives the reasons for
  // the values and the deadline each download gets from them.
  struct Pace {
    int setupMs = 30000;           // name look-up, connecting, TLS, redirects, the answer's head
    qint64 bytesPerSecond = 8000;  // the slowest link: 64 kbit/s
  };
  // Main thread. Applies to requests started afterwards; tests shorten it.
  static Pace pace();
  static void setPace(const Pace& pace);
  // The total deadline of a request for `bytes` at `pace`, in milliseconds.
  static qint64 deadlineMs(qint64 bytes, const Pace& pace);

  explicit Downloader(const QString& agent, QObject* parent = nullptr);
  ~Downloader() override;

  void setMaxTextBytes(qint64 bytes) { m_maxTextBytes = bytes; }
  void setIdleTimeoutMs(int ms) { m_idleTimeoutMs = ms; }
  void setKeepTextPrefix(bool keep) { m_keepTextPrefix = keep; }
  void setMaxFileBytes(qint64 bytes) { m_maxFileBytes = bytes; }
  void setRequireLength(bool require) { m_requireLength = require; }
  void setKeepErrorPages(bool keep) { m_keepErrorPages = keep; }
  void setTotalTimeoutMs(int ms) { m_totalTimeoutMs = ms; }  // 0: sized to the cap

  void getText(const QUrl& url);
  void getFile(const QUrl& url, const QString& fileName);

Q_SIGNALS:
  void textDone(Downloader* downloader, const QByteArray& text);
  void fileDone(Downloader* downloader, const QString& fileName);
  void failed(Downloader* downloader, const QString& reason);
  void progress(qint64 received, qint64 total);

private:
  void start(const QUrl& url);
  void armDeadline(qint64 ms);
  void onRedirected(const QUrl& target);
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
  qint64 m_maxFileBytes = defaultMaxFileBytes;
  int m_idleTimeoutMs = defaultIdleTimeoutMs;
  bool m_keepTextPrefix = false;
  bool m_requireLength = false;
  bool m_keepErrorPages = false;
  int m_totalTimeoutMs = 0;
  Pace m_pace;
  QNetworkReply* m_reply = nullptr;
  QUrl m_at;  // the address asked last: the first, or the last redirect's target
  QTimer* m_deadline = nullptr;
  QElapsedTimer m_sinceStart;
  QByteArray m_text;
  QSaveFile* m_file = nullptr;  // null in text mode
  QString m_fileName;
  QString m_abortReason;  // why the reply was aborted: a cap hit, a refused redirect, the deadline
  bool m_reported = false;
};
