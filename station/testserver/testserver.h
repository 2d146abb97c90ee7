#pragma once
// Listens on 127.0.0.1 and starts a Session for every connection.

#include <QByteArray>
#include <QString>
#include <QTcpServer>

class TestServer : public QObject {
  Q_OBJECT
public:
  TestServer(QByteArray mp3, QString defaultScenario, QObject* parent = nullptr);
  bool listen(quint16 port);
  quint16 port() const { return m_server.serverPort(); }

private:
  void accept();

  QTcpServer m_server;
  QByteArray m_mp3;
  QString m_defaultScenario;
};
