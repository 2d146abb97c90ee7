/*
 * Plays an MP3 held in memory to its listeners, all driven by one 50 ms timer. A new connection is
 * merely recorded; the following ticks answer it, feed it and forget it once it has closed. How
 * much to send follows from the time since the connection was made, so a late tick is made up for
 * by the next. The mode is read on each tick and so also affects listeners already connected.
 */
#include "icyserver.h"

#include <QDateTime>
#include <QFile>
#include <QTcpSocket>

namespace {

constexpr qint64 kMetaInt = 8192;
constexpr qint64 kBytesPerSecond = 128000 / 8;

qint64 nowMs() {
  return QDateTime::currentMSecsSinceEpoch();
}

}  // namespace

IcyServer::IcyServer(const QString& mp3File) {
  QFile file(mp3File);
  if (file.open(QIODevice::ReadOnly))
    m_audio = file.readAll();
  m_server.listen(QHostAddress::LocalHost, 0);
  m_port = m_server.serverPort();
  connect(&m_server, &QTcpServer::newConnection, this, &IcyServer::onConnection);
  connect(&m_tick, &QTimer::timeout, this, &IcyServer::onTick);
  m_tick.start(50);
}

QByteArray IcyServer::url() const {
  return "http://127.0.0.1:" + QByteArray::number(m_port) + "/stream.mp3";
}

void IcyServer::setDown(bool down) {
  if (!down) {
    // Listens on the port of the first start, so that url() stays valid after an outage.
    m_server.listen(QHostAddress::LocalHost, m_port);
    return;
  }
  m_server.close();
  for (Listener& l : m_listeners)
    if (l.socket)
      l.socket->abort();
  m_listeners.clear();
}

void IcyServer::onConnection() {
  while (QTcpSocket* socket = m_server.nextPendingConnection()) {
    ++m_connections;
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    Listener l;
    l.socket = socket;
    l.startedMs = nowMs();
    l.untilMeta = kMetaInt;
    m_listeners.append(l);
  }
}

void IcyServer::onTick() {
  // The index moves on only past a listener that stays; removeAt() shifts the next one into the
  // current place.
  for (qsizetype i = 0; i < m_listeners.size();) {
    Listener& l = m_listeners[i];
    const qint64 elapsed = nowMs() - l.startedMs;
    const bool closed = !l.socket || l.socket->state() != QAbstractSocket::ConnectedState;
    if (!closed && m_mode == Mode::DropAfter && elapsed >= m_afterMs) {
      l.socket->disconnectFromHost();
    } else if (!closed) {
      feed(l, elapsed);
      ++i;
      continue;
    }
    m_listeners.removeAt(i);
  }
}

void IcyServer::feed(Listener& l, qint64 elapsedMs) {
  if (m_mode == Mode::Silent)
    return;
  if (!l.answered) {
    if (!l.socket->canReadLine() && l.socket->bytesAvailable() == 0)
      return;
    l.socket->readAll();
    l.socket->write(m_statusLine + "\r\nContent-Type: audio/mpeg\r\nicy-name:" + m_name +
                    "\r\nicy-genre:Test\r\nicy-br:128\r\nicy-metaint:" + QByteArray::number(kMetaInt) +
                    "\r\n\r\n");
    l.answered = true;
  }
  if (m_mode == Mode::StallAfter && elapsedMs >= m_afterMs)
    return;
  // With a burst of 4000 ms, 64000 bytes are due at once and 80000 after one second.
  const qint64 due = (m_burstMs + elapsedMs) * kBytesPerSecond / 1000;
  QByteArray out;
  while (l.sent < due && !m_audio.isEmpty()) {
    // Stops at whichever comes first: the next metadata block, the amount due or the end of the
    // file, where playing wraps round.
    const qint64 n = std::min({l.untilMeta, due - l.sent, qint64(m_audio.size()) - l.filePos});
    out += m_audio.mid(l.filePos, n);
    l.filePos = (l.filePos + n) % m_audio.size();
    l.sent += n;
    l.untilMeta -= n;
    if (l.untilMeta == 0) {
      out += metadataBlock();
      l.untilMeta = kMetaInt;
    }
  }
  l.socket->write(out);
}

QByteArray IcyServer::metadataBlock() const {
  QByteArray text = "StreamTitle='" + m_title + "';StreamUrl='';";
  // Rounds up to 16-byte blocks: 41 bytes give 56 / 16 = 3, so the text is padded to 48 and
  // preceded by the byte 3.
  const qsizetype blocks = (text.size() + 15) / 16;
  text.resize(blocks * 16, '\0');
  return char(blocks) + text;
}
