#pragma once
// The desktop's media controls (media keys, panels, the lock screen) for the
// player: what plays, the title and the station's name, and the volume go
// out to the desktop; its commands come back through the same playback
// toggle as the hot key's, so texts, balloons and saved values are the same.
// The volume is the slider's: a volume asked for moves the slider, which
// sets the stream's volume and stores it as the user's own move does.
// Main thread only.

#include <QObject>
#include <QString>

namespace mpris {
class MprisService;
}
class PlaybackController;

enum class MediaCommand { Play, Pause, PlayPause, Stop };

// What the player is doing when a command arrives.
struct PlayerActivity {
  bool playing = false;       // Odtwarzanie
  bool attempt = false;       // a connection attempt is under way (WatekPolaczenia)
  bool reconnecting = false;  // the attempt is one of the reconnection tries
};

// Whether the command is carried out by the toggle. Play starts only what is
// not playing or starting; Pause and Stop end playing and reconnecting (which
// the toggle ends for good) and never start anything; PlayPause is the toggle.
bool mediaCommandToggles(MediaCommand command, const PlayerActivity& activity);

class MediaControls : public QObject {
  Q_OBJECT
public:
  // `programName` names the player on the desktop and labels the track while
  // no title is on; `volume` is the stored volume, 0..100.
  MediaControls(const QString& programName, int volume, QObject* parent = nullptr);

  // Follows the player's state, the station's name and the titles.
  void follow(PlaybackController* player);
  // The volume slider's position, 0..100.
  void showVolume(int position);

Q_SIGNALS:
  void toggleRequested();
  void raiseRequested();
  void quitRequested();
  // The slider position the desktop asks for, 0..100.
  void volumeRequested(int position);

private:
  void command(MediaCommand command);
  void showPlaying(bool playing);
  void showTitle(const QString& title);
  void showStationName(const QString& name);
  void publishTrack();

  mpris::MprisService* m_service;
  PlaybackController* m_player = nullptr;
  QString m_programName;
  QString m_station;  // the stream's "icy-name:", kept across stops
  QString m_title;    // the title on now; emptied when playback ends
  bool m_playing = false;
  quint64 m_titles = 0;  // titles seen, the number of the current one
};
