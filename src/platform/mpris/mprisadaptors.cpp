/*
 * Passes the desktop's D-Bus calls on to the MprisService that owns the adaptors. Property reads
 * return the service's current values; the playback methods emit its signals directly, within the
 * call, while Raise and Quit first go through the event loop.
 */
#include "platform/mpris/mprisadaptors.h"

#include "platform/mpris/mprisservice.h"

namespace mpris {

// The service is parent as well as target: QtDBus finds adaptors among an object's children, and
// the child goes with its parent.
RootAdaptor::RootAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service),
      m_service(service) {}

QString RootAdaptor::identity() const {
  return m_service->identity().name;
}

QString RootAdaptor::desktopEntry() const {
  return m_service->identity().desktopEntry;
}

// Both are handled after the answer is sent: quitting would otherwise end
// the program before its caller hears back.
void RootAdaptor::Raise() {
  // With the service as context object, the queued call is dropped if the service is destroyed
  // first.
  QMetaObject::invokeMethod(
      m_service, [service = m_service] { Q_EMIT service->raiseRequested(); }, Qt::QueuedConnection);
}

void RootAdaptor::Quit() {
  QMetaObject::invokeMethod(
      m_service, [service = m_service] { Q_EMIT service->quitRequested(); }, Qt::QueuedConnection);
}

PlayerAdaptor::PlayerAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service),
      m_service(service) {}

QString PlayerAdaptor::playbackStatus() const {
  return m_service->playbackStatus();
}

QVariantMap PlayerAdaptor::metadata() const {
  return m_service->metadata();
}

double PlayerAdaptor::volume() const {
  return m_service->volume();
}

// Only a request: volume() reports the old value until MprisService::setVolume is called.
void PlayerAdaptor::setVolume(double volume) {
  m_service->requestVolume(volume);
}

void PlayerAdaptor::Play() {
  Q_EMIT m_service->playRequested();
}

void PlayerAdaptor::Pause() {
  Q_EMIT m_service->pauseRequested();
}

void PlayerAdaptor::PlayPause() {
  Q_EMIT m_service->playPauseRequested();
}

void PlayerAdaptor::Stop() {
  Q_EMIT m_service->stopRequested();
}

}  // namespace mpris
