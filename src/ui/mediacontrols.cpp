#include "ui/mediacontrols.h"

#include "platform/mpris/mprisservice.h"
#include "playback/playbackcontroller.h"

#include <QGuiApplication>

#include <cmath>

bool mediaCommandToggles(MediaCommand command, const PlayerActivity& activity) {
  switch (command) {
  case MediaCommand::PlayPause:
    return true;
  case MediaCommand::Play:
    return !activity.playing && !activity.attempt;
  case MediaCommand::Pause:
  case MediaCommand::Stop:
    return activity.playing || activity.reconnecting;
  }
  return false;
}

namespace {
// The menu entry the desktop matches the player to: the one the program
// announced at start-up, or the plain program name where none was set.
QString desktopEntryName() {
  const QString name = QGuiApplication::desktopFileName();
  return name.isEmpty() ? QStringLiteral("eterofon") : name;
}
}  // namespace

MediaControls::MediaControls(const QString& programName, int volume, QObject* parent)
    : QObject(parent),
      m_service(new mpris::MprisService({programName, desktopEntryName(), QStringLiteral("eterofon")}, this)),
      m_programName(programName) {
  connect(m_service, &mpris::MprisService::playRequested, this, [this] { command(MediaCommand::Play); });
  connect(m_service, &mpris::MprisService::pauseRequested, this, [this] { command(MediaCommand::Pause); });
  connect(m_service, &mpris::MprisService::playPauseRequested, this,
          [this] { command(MediaCommand::PlayPause); });
  connect(m_service, &mpris::MprisService::stopRequested, this, [this] { command(MediaCommand::Stop); });
  connect(m_service, &mpris::MprisService::raiseRequested, this, &MediaControls::raiseRequested);
  connect(m_service, &mpris::MprisService::quitRequested, this, &MediaControls::quitRequested);
  connect(m_service, &mpris::MprisService::volumeRequested, this,
          [this](double v) { Q_EMIT volumeRequested(int(std::lround(v * 100.0))); });
  showVolume(volume);
  publishTrack();
  m_service->publish();
}

void MediaControls::follow(PlaybackController* player) {
  m_player = player;
  connect(player, &PlaybackController::playingStateChanged, this, &MediaControls::showPlaying);
  connect(player, &PlaybackController::stationNameChanged, this, &MediaControls::showStationName);
  connect(player, &PlaybackController::titleChanged, this, &MediaControls::showTitle);
}

void MediaControls::showVolume(int position) {
  m_service->setVolume(position / 100.0);
}

void MediaControls::command(MediaCommand command) {
  PlayerActivity activity;
  if (m_player) {
    activity.playing = m_player->Odtwarzanie();
    activity.attempt = m_player->WatekPolaczenia();
    activity.reconnecting = m_player->reconnecting();
  }
  if (mediaCommandToggles(command, activity))
    Q_EMIT toggleRequested();
}

// A title belongs to the playing it came with: when playing ends, the desktop
// shows the label again, not what was on air some time ago.
void MediaControls::showPlaying(bool playing) {
  if (playing == m_playing)
    return;
  m_playing = playing;
  if (!playing)
    m_title.clear();
  publishTrack();
  m_service->setPlaying(playing);
}

void MediaControls::showTitle(const QString& title) {
  m_title = title;
  ++m_titles;
  publishTrack();
}

void MediaControls::showStationName(const QString& name) {
  m_station = name;
  publishTrack();
}

// A title is shown only while it plays; until then, and with no title at
// all, the program's name labels the entry.
void MediaControls::publishTrack() {
  mpris::Track track;
  track.artist = m_station;
  if (m_playing && !m_title.isEmpty()) {
    track.number = m_titles;
    track.title = m_title;
  } else {
    track.title = m_programName;
  }
  m_service->setTrack(track);
}
