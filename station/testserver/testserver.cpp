#include "testserver.h"

#include "session.h"

#include <QHostAddress>

TestServer::TestServer(QByteArray mp3, QString defaultScenario, QObject* parent)
    : QObject(parent),
      m_mp3(std::move(mp3)),
      m_defaultScenario(std::move(defaultScenario)) {
  connect(&m_server, &QTcpServer::newConnection, this, &TestServer::accept);
}

bool TestServer::listen(quint16 port) {
  return m_server.listen(QHostAddress::LocalHost, port);
}

void TestServer::accept() {
  while (QTcpSocket* socket = m_server.nextPendingConnection()) {
    new Session(socket, m_mp3, m_defaultScenario, this);
  }
}
