#pragma once
// A small internet radio on 127.0.0.1 (a free port) that plays an MP3 file in
// a loop with ICY metadata, for what the demo station cannot show on demand:
// titles of chosen bytes (a ";", bytes that are not UTF-8), a stream that
// stalls or drops, a server that accepts and never answers, or one that is
// down. It sends a burst first, as Icecast does, then keeps real-time pace.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;

class IcyServer : public QObject {
  Q_OBJECT
public:
  enum class Mode {
    Play,        // play for ever
    DropAfter,   // close the connection after `afterMs`
    StallAfter,  // keep the connection open but send nothing after `afterMs`
    Silent,      // accept, never answer
  };

  explicit IcyServer(const QString& mp3File);
  QByteArray url() const;
  quint16 port() const { return m_port; }

  void setMode(Mode mode, int afterMs = 0) { m_mode = mode, m_afterMs = afterMs; }
  void setTitle(const QByteArray& raw) { m_title = raw; }
  void setName(const QByteArray& name) { m_name = name; }
  void setStatusLine(const QByteArray& line) { m_statusLine = line; }
  // Audio sent at once to a new listener, in milliseconds of sound.
  void setBurstMs(int ms) { m_burstMs = ms; }
  // Down: the port refuses connections and open ones are closed.
  void setDown(bool down);
  int connections() const { return m_connections; }

private:
  struct Listener {
    QPointer<QTcpSocket> socket;
    qint64 sent = 0;  // audio bytes sent
    qint64 startedMs = 0;
    qint64 untilMeta = 0;  // audio bytes until the next metadata block
    qint64 filePos = 0;
    bool answered = false;
  };

  void onConnection();
  void onTick();
  void feed(Listener& l, qint64 elapsedMs);
  QByteArray metadataBlock() const;

  QByteArray m_audio;
  QTcpServer m_server;
  quint16 m_port = 0;
  QTimer m_tick;
  QList<Listener> m_listeners;
  Mode m_mode = Mode::Play;
  int m_afterMs = 0;
  QByteArray m_title = "Test - Tytuł";
  QByteArray m_name = "Zefirada Test";
  QByteArray m_statusLine = "ICY 200 OK";
  int m_connections = 0;
  int m_burstMs = 4000;
};
