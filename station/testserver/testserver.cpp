/*
 * Accepts loopback connections and hands each socket to a new Session. useTls() has to run before
 * listen(), because it replaces the server object, and a listening one would be lost with its
 * port.
 */
#include "testserver.h"

#include "session.h"

#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>

TestServer::TestServer(QByteArray mp3, QString defaultScenario, QObject* parent)
    : QObject(parent),
      m_server(std::make_unique<QTcpServer>()),
      m_mp3(std::move(mp3)),
      m_defaultScenario(std::move(defaultScenario)) {
  connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &TestServer::accept);
}

bool TestServer::useTls(const QString& certificateFile, const QString& keyFile) {
  const QList<QSslCertificate> chain = QSslCertificate::fromPath(certificateFile);
  QFile keyData(keyFile);
  // Failure leaves the plain server in place.
  if (chain.isEmpty() || !keyData.open(QIODevice::ReadOnly)) {
    return false;
  }
  const QSslKey key(&keyData, QSsl::Rsa);
  if (key.isNull()) {
    return false;
  }
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.setLocalCertificateChain(chain);
  config.setPrivateKey(key);
  auto server = std::make_unique<QSslServer>();
  server->setSslConfiguration(config);
  m_server = std::move(server);
  // The constructor's connection went with the old server, so the new one needs its own.
  connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &TestServer::accept);
  return true;
}

bool TestServer::listen(quint16 port) {
  return m_server->listen(QHostAddress::LocalHost, port);
}

void TestServer::accept() {
  // One signal can stand for several waiting connections, so the queue is drained.
  while (QTcpSocket* socket = m_server->nextPendingConnection()) {
    new Session(socket, m_mp3, m_defaultScenario, this);
  }
}
