#include "platform/system/network.h"

#include <QCoreApplication>
#include <QNetworkInformation>

bool internetReachable() {
  if (QCoreApplication::instance() == nullptr) {
    return true;
  }
  QNetworkInformation* information = QNetworkInformation::instance();
  if (information == nullptr) {
    // On Linux the default backend is NetworkManager's.
    if (!QNetworkInformation::loadDefaultBackend()) {
      return true;
    }
    information = QNetworkInformation::instance();
  }
  if (information == nullptr) {
    return true;
  }
  switch (information->reachability()) {
  case QNetworkInformation::Reachability::Online:
  case QNetworkInformation::Reachability::Unknown:
    return true;
  case QNetworkInformation::Reachability::Disconnected:
  case QNetworkInformation::Reachability::Local:
  case QNetworkInformation::Reachability::Site:
    return false;
  }
  return true;
}
