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
  // "Local" and "site" are working connections too: the station may be on
  // the listener's own network, or the system's connectivity check blocked.
  return information->reachability() != QNetworkInformation::Reachability::Disconnected;
}
