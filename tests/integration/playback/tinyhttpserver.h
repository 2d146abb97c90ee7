#pragma once
// A small HTTP/1.1 server on 127.0.0.1 (a free port) for the cases a real
// server cannot show on demand: chosen status lines, bodies cut short,
// redirects, answers that never come. Each request gets its answer from the
// route of its path; every request seen is kept for the test to inspect.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>

class TinyHttpServer : public QObject {
  Q_OBJECT
public:
  struct Route {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "text/plain";
    QByteArray extraHeaders;       // whole lines, each ending in "\r\n"
    qint64 declaredLength = -1;    // -1: the body's length
    bool withoutLength = false;    // no Content-Length line; the end of the body closes
    bool silent = false;           // accept, read the request, never answer
    int delayMs = 0;               // answer this long after the request
    int trickleMs = 0;             // > 0: send the answer one byte every trickleMs
    bool trickleBodyOnly = false;  // with trickleMs: the head at once, then the body a byte at a time
    int bodyDelayMs = 0;           // send the head at once and the body this long after it
  };
  static Route page(int status, const QByteArray& body) {
    Route r;
    r.status = status;
    r.body = body;
    return r;
  }
  struct Request {
    QByteArray path;
    QHash<QByteArray, QByteArray> headers;  // names lower-cased
  };

  TinyHttpServer();
  quint16 port() const { return m_server.serverPort(); }
  QByteArray url(const QByteArray& path) const;
  void route(const QByteArray& path, const Route& route) { m_routes[path] = route; }
  const QList<Request>& requests() const { return m_requests; }
  int count(const QByteArray& path) const;

private:
  void onConnection();
  void answer(class QTcpSocket* socket, const Request& request);

  QTcpServer m_server;
  QHash<QByteArray, Route> m_routes;
  QList<Request> m_requests;
};
