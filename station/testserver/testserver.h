#pragma once
// Listens on 127.0.0.1 and starts a Session for every connection; with a
// certificate and key, speaks HTTPS.

#include <QByteArray>
#include <QString>
#include <QTcpServer>

#include <memory>

class TestServer : public QObject {
  Q_OBJECT
public:
  TestServer(QByteArray mp3, QString defaultScenario, QObject* parent = nullptr);
  // False when the certificate or key cannot be read.
  bool useTls(const QString& certificateFile, const QString& keyFile);
  bool listen(quint16 port);
  quint16 port() const { return m_server->serverPort(); }

private:
  void accept();

  std::unique_ptr<QTcpServer> m_server;
  QByteArray m_mp3;
  QString m_defaultScenario;
};
