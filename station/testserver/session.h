#pragma once
// One client of the scripted server: reads the request, then plays the
// scenario named by the path (or the server's default) on its socket.

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class QTcpSocket;

class Session : public QObject {
  Q_OBJECT
public:
  Session(QTcpSocket* socket, const QByteArray& mp3, QString defaultScenario, QObject* parent);

private:
  void readRequest();
  void start(const QString& scenario);
  void reply(const QByteArray& status, const QByteArray& type, const QByteArray& body);
  void startAudio(const QByteArray& statusLine, qint64 metaInt);
  void sendAudio(qint64 bytes);
  QByteArray nextAudio(qint64 bytes);
  QByteArray nextMetadata();
  void tick();

  QTcpSocket* m_socket;
  const QByteArray& m_mp3;
  QString m_defaultScenario;
  QString m_scenario;
  QByteArray m_request;
  bool m_wantsMetadata = false;
  qint64 m_metaInt = 0;
  qint64 m_untilMeta = 0;
  qint64 m_mp3Pos = 0;
  qint64 m_sentAudio = 0;
  int m_block = 0;
  QByteArray m_trickle;  // sent one byte a tick, before anything else
  QTimer m_timer;
  QElapsedTimer m_clock;  // since the burst; paces the audio
};
