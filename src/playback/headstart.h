#pragma once
// The first start's network work, begun before the window exists. When the
// program is started with "/s" and will start playback after the start
// delay, the slow steps that do not show anything — opening the sound
// output, fetching the playlist, connecting to the stream and receiving its
// first audio — run on a thread of their own while the window is built, no
// earlier than the delay after launch. Nothing here plays or shows: the
// player's first attempt asks for the playlist and the stream it would
// fetch and open itself, takes them when they match, and goes its usual way
// (texts, buffering, the sound on its connection thread). What does not
// match is done again the ordinary way, and so is a playlist the engine's
// client cannot fetch (https); a stream whose opening failed, or a playlist
// server that could not be reached or did not answer in time, is the
// attempt's failure, as it would be the second time after the same wait.
//
// Lifecycle: made in main() right after the single-instance check; handed
// to the player, whose first attempt uses it and then cancels it. Cancelling
// (any thread) ends every wait, stops a playlist fetch at once and frees a
// stream nobody took; an opening under way ends within the engine's limits,
// or at once when the engine is released. Until the engine has been handed
// over, the head start owns it and releases it when it goes away, so an
// early exit never waits on the network.

#include "platform/audio/engine.h"
#include "playback/connectionthread.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class HeadStart {
public:
  struct Plan {
    QString playlist;                                 // UrlStrumien
    QString nazwaAgenta;                              // for the playlist, as the downloader sends it
    audio::NetConfig net;                             // for the stream, as the player sets it
    int phaseMs = 30000;                              // the playlist's limit in all
    std::chrono::steady_clock::time_point notBefore;  // the launch plus the start delay
  };

  // Starts at once, on a thread of its own.
  HeadStart(std::shared_ptr<audio::Engine> engine, Plan plan);
  // Cancels; releases the engine unless it was handed over; waits a short
  // while for the thread, which otherwise ends on its own.
  ~HeadStart();
  HeadStart(const HeadStart&) = delete;
  HeadStart& operator=(const HeadStart&) = delete;

  // Main thread: the engine, from now on the player's.
  std::shared_ptr<audio::Engine> takeEngine();

  // Connection thread: the playlist fetched from `url`, once it is in (an
  // attempt asking for it ends the wait for the start delay); nothing when
  // this head start does not cover `url`, failed or was cancelled. With
  // nothing, `unreachable` tells that the server could not be reached or did
  // not answer in time: the attempt's own fetch would only fail again after
  // the same wait.
  std::optional<QByteArray> playlist(const QString& url, bool* unreachable = nullptr);
  // Connection thread: the stream opened from `address` with `net`, once
  // open; 0 when not covered or cancelled. The caller owns it then. When the
  // head start's opening of that very stream failed, 0 with `failure` set to
  // the engine's error: that opening was the attempt's own, and a second one
  // would only double the wait before the failure shows.
  audio::StreamHandle stream(const QString& address, const audio::NetConfig& net,
                             audio::Error* failure = nullptr);

  // Any thread. Idempotent.
  void cancel();

private:
  struct Shared;
  std::shared_ptr<Shared> d;  // shared with the head start's thread
  ConnectionThread m_thread;
};

// The head start for this launch, when `arguments` (the program's name
// first) and the settings say that playback will start after the start
// delay; otherwise null. Needs the constant texts made plain.
std::unique_ptr<HeadStart> startPlaybackEarly(const QStringList& arguments);
