/*
 * Holds the player state shown on the session bus and announces its changes. The setters store a
 * value that differs and hand it to announce, which gathers changes in m_changed until a queued
 * sendChanges sends them together. Requests of the desktop travel the other way, as signals, and
 * change no state here. The setters may be called before publish(): nothing is sent then, but the
 * stored values are what the properties report later.
 */
#include "platform/mpris/mprisservice.h"

#include "platform/mpris/mprisadaptors.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include <algorithm>
#include <cmath>

namespace mpris {

namespace {

const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

// All three fields count, so a title corrected under the same number is announced too.
bool operator==(const Track& a, const Track& b) {
  return a.number == b.number && a.title == b.title && a.artist == b.artist;
}

}  // namespace

MprisService::MprisService(Identity identity, QObject* parent)
    : QObject(parent),
      m_identity(std::move(identity)) {
  // Neither pointer is kept: the adaptors are children of this object, which deletes them, and
  // ExportAdaptors in publish() exports them from there.
  new RootAdaptor(this);
  new PlayerAdaptor(this);
}

MprisService::~MprisService() {
  // An empty name means there is nothing to withdraw: a publish() that failed has already
  // unregistered the object.
  if (m_busName.isEmpty())
    return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.unregisterService(m_busName);
  bus.unregisterObject(kObjectPath);
}

bool MprisService::publish() {
  if (!m_busName.isEmpty())
    return true;
  QDBusConnection bus = QDBusConnection::sessionBus();
  // The object comes before the name, so a client that sees the name appear finds the object in
  // place.
  if (!bus.isConnected() || !bus.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors))
    return false;
  const QString name = QStringLiteral("org.mpris.MediaPlayer2.") + m_identity.busSuffix;
  const QString instance =
      name + QStringLiteral(".instance") + QString::number(QCoreApplication::applicationPid());
  // With busSuffix "radio" and process 4321, the name ending in ".radio" is tried first, then the
  // one ending in ".radio.instance4321".
  for (const QString& candidate : {name, instance}) {
    if (bus.registerService(candidate)) {
      m_busName = candidate;
      return true;
    }
  }
  // Without a name the object is withdrawn again, so a later publish() can start afresh.
  bus.unregisterObject(kObjectPath);
  return false;
}

QString MprisService::playbackStatus() const {
  return m_playing ? QStringLiteral("Playing") : QStringLiteral("Stopped");
}

// The track id is an object path of our own for each title; a label without
// a title is "no track".
QVariantMap MprisService::metadata() const {
  QVariantMap map;
  // Number 7 gives a path ending in "/track/7".
  const QString id =
      m_track.number == 0 ? kNoTrack : QStringLiteral("/eterofon/track/") + QString::number(m_track.number);
  map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(id)));
  if (!m_track.title.isEmpty())
    map.insert(QStringLiteral("xesam:title"), m_track.title);
  // MPRIS defines the artist as a list of strings, even for one name.
  if (!m_track.artist.isEmpty())
    map.insert(QStringLiteral("xesam:artist"), QStringList{m_track.artist});
  return map;
}

void MprisService::setPlaying(bool playing) {
  if (playing == m_playing)
    return;
  m_playing = playing;
  announce(QStringLiteral("PlaybackStatus"), playbackStatus());
}

void MprisService::setTrack(const Track& track) {
  if (track == m_track)
    return;
  m_track = track;
  announce(QStringLiteral("Metadata"), metadata());
}

void MprisService::setVolume(double volume) {
  volume = std::clamp(volume, 0.0, 1.0);
  // Compared after clamping: 1.5 on top of a stored 1.0 announces nothing.
  if (volume == m_volume)
    return;
  m_volume = volume;
  announce(QStringLiteral("Volume"), m_volume);
}

// A volume above 1 is more than the player gives; a value that is no number
// is not a volume at all.
void MprisService::requestVolume(double volume) {
  if (std::isnan(volume))
    return;
  Q_EMIT volumeRequested(std::clamp(volume, 0.0, 1.0));
}

void MprisService::announce(const QString& property, const QVariant& value) {
  if (m_busName.isEmpty())
    return;
  // An empty map means no sendChanges is queued, so this test must come before the insert. Two
  // properties changed in one go give one queued call and two entries; a property changed twice
  // keeps its last value.
  if (m_changed.isEmpty())
    QMetaObject::invokeMethod(this, &MprisService::sendChanges, Qt::QueuedConnection);
  m_changed.insert(property, value);
}

void MprisService::sendChanges() {
  QDBusMessage signal = QDBusMessage::createSignal(
      kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
  // The last argument lists properties invalidated without a value; there are none, as each change
  // carries its value.
  signal << kPlayerInterface << m_changed << QStringList();
  // Emptied so that the next announce queues a new call.
  m_changed.clear();
  QDBusConnection::sessionBus().send(signal);
}

}  // namespace mpris
