/*
 * Answers HTTP requests on a free loopback port with the route set for their path, or with a 404
 * page if there is none. Each connection gathers bytes up to the blank line that ends the headers,
 * and the request is recorded before it is answered, so even one that a silent route ignores is
 * counted. Otherwise the server closes the connection once the answer is written, at once, after a
 * delay or byte by byte.
 */
#include "tinyhttpserver.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

TinyHttpServer::TinyHttpServer() {
  m_server.listen(QHostAddress::LocalHost, 0);
  connect(&m_server, &QTcpServer::newConnection, this, &TinyHttpServer::onConnection);
}

QByteArray TinyHttpServer::url(const QByteArray& path) const {
  return "http://127.0.0.1:" + QByteArray::number(port()) + path;
}

int TinyHttpServer::count(const QByteArray& path) const {
  int n = 0;
  for (const Request& r : m_requests)
    n += r.path == path;
  return n;
}

void TinyHttpServer::onConnection() {
  while (QTcpSocket* socket = m_server.nextPendingConnection()) {
    // Headers may arrive in several pieces; the lambda shares this buffer between calls and keeps
    // it alive.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
      *buffer += socket->readAll();
      const qsizetype end = buffer->indexOf("\r\n\r\n");
      if (end < 0)
        return;
      // Splitting at the line feed leaves a carriage return on each line, which trimmed() takes
      // off the header values.
      const QList<QByteArray> lines = buffer->left(end).split('\n');
      buffer->remove(0, end + 4);
      Request request;
      request.path = lines.value(0).split(' ').value(1);
      for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
          request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
      }
      m_requests.append(request);
      answer(socket, request);
    });
  }
}

void TinyHttpServer::answer(QTcpSocket* socket, const Request& request) {
  // A copy, so changing the route later does not affect an answer under way.
  const Route route = m_routes.value(request.path, page(404, "not found"));
  if (route.silent)
    return;
  // A negative declaredLength means the true size; any other value is sent as it is, even if the
  // body differs.
  const qint64 length = route.declaredLength >= 0 ? route.declaredLength : route.body.size();
  QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + " X\r\n";
  head += "Content-Type: " + route.contentType + "\r\n";
  if (!route.withoutLength)
    head += "Content-Length: " + QByteArray::number(length) + "\r\n";
  head += "Connection: close\r\n" + route.extraHeaders + "\r\n";
  if (route.trickleMs > 0) {
    // As a child of the socket, the timer ends with it if the client leaves early.
    auto* timer = new QTimer(socket);
    if (route.trickleBodyOnly)
      socket->write(head);
    auto left = std::make_shared<QByteArray>(route.trickleBodyOnly ? route.body : head + route.body);
    connect(timer, &QTimer::timeout, socket, [socket, timer, left] {
      socket->write(left->left(1));
      left->remove(0, 1);
      if (left->isEmpty()) {
        timer->stop();
        socket->disconnectFromHost();
      }
    });
    timer->start(route.trickleMs);
    return;
  }
  if (route.bodyDelayMs > 0) {
    socket->write(head);
    head.clear();
  }
  QTimer::singleShot(std::max(route.delayMs, route.bodyDelayMs), socket,
                     [socket = QPointer<QTcpSocket>(socket), answer = head + route.body] {
                       if (!socket)
                         return;
                       socket->write(answer);
                       socket->disconnectFromHost();
                     });
}
