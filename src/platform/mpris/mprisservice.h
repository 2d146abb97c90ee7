#pragma once
// The program as a media player on the session bus (MPRIS 2): the bus name
// org.mpris.MediaPlayer2.<name>, the object /org/mpris/MediaPlayer2 with the
// player's two interfaces. The desktop's media keys, panels and lock screen
// talk to it.
//
// It speaks only plain values: the owner tells it what plays (setPlaying,
// setTrack, setVolume) and gets each request of the desktop as a signal; it
// decides nothing about playback itself. Every change of a property is
// announced with org.freedesktop.DBus.Properties.PropertiesChanged; changes
// made together (the state and the track when playback ends) go out as one
// signal, once control is back in the event loop.
// Seeking, the next and previous tracks and opening addresses are not
// offered (their Can* properties are false), and those calls do nothing.
//
// Main thread only: QtDBus delivers the desktop's calls on this object's
// thread.

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace mpris {

// What the desktop shows as the current track.
struct Track {
  quint64 number = 0;  // changes with every new title; 0: no track (the label only)
  QString title;       // xesam:title; empty: none
  QString artist;      // xesam:artist; empty: none
};

class MprisService : public QObject {
  Q_OBJECT
public:
  struct Identity {
    QString name;          // Identity: the name the desktop shows
    QString desktopEntry;  // DesktopEntry: the .desktop file's name without ".desktop"
    QString busSuffix;     // the bus name is org.mpris.MediaPlayer2.<busSuffix>
  };

  explicit MprisService(Identity identity, QObject* parent = nullptr);
  ~MprisService() override;

  // Offers the player on the session bus. False, with nothing offered, when
  // there is no session bus or the object cannot be registered; that is no
  // error, the program simply has no media controls then. When another
  // player holds the name, the instance name "<name>.instance<pid>" is used.
  bool publish();
  // The bus name held, empty when not published.
  QString busName() const { return m_busName; }

  void setPlaying(bool playing);
  void setTrack(const Track& track);
  // 0..1; values outside are clamped.
  void setVolume(double volume);

  // The properties as the adaptors report them.
  const Identity& identity() const { return m_identity; }
  QString playbackStatus() const;
  QVariantMap metadata() const;
  double volume() const { return m_volume; }

  // Requests of the desktop, for the adaptors.
  void requestVolume(double volume);

Q_SIGNALS:
  void playRequested();
  void pauseRequested();
  void playPauseRequested();
  void stopRequested();
  void raiseRequested();  // queued: the caller has its answer first
  void quitRequested();   // queued: the caller has its answer first
  // The desktop asks for a volume (0..1, already clamped).
  void volumeRequested(double volume);

private:
  void announce(const QString& property, const QVariant& value);
  void sendChanges();

  Identity m_identity;
  QString m_busName;
  bool m_playing = false;
  Track m_track;
  double m_volume = 0;
  QVariantMap m_changed;  // Player properties changed since the last signal
};

}  // namespace mpris
