#pragma once
// The body of the connection thread: creates the stream, waits for its
// buffer, reads the station's name, bitrate and first title, and hands the
// ready stream to the controller. It never touches a window or the
// controller's memory: every report is a copy sent through the relay, tagged
// with the attempt it belongs to. The sound itself starts here, at the stored
// volume, as soon as the buffer is ready, without waiting for the main
// thread; the controller then takes the playing stream over (or frees it
// when the attempt has ended meanwhile).

#include "platform/audio/engine.h"
#include "playback/connectionrelay.h"

#include <QString>

#include <atomic>
#include <memory>

class HeadStart;
class PlaybackController;

struct ConnectionJob {
  std::shared_ptr<audio::Engine> engine;
  std::shared_ptr<ConnectionRelay<PlaybackController>> relay;
  std::shared_ptr<std::atomic<bool>> stop;  // set on the main thread to end the attempt
  int attempt = 0;                          // the attempt's number
  QString address;                          // AdresStrumienia, a copy
  int noDataMs = 15000;                     // buffering gives up after this long without data
  int bufferMs = 5000;                      // BuforOdczytu: how long filling the buffer takes at best
  int phaseMs = 30000;                      // buffering gives up after bufferMs + phaseMs in all
  QString settingsKey;                      // KluczUstawien, for PoziomGlosnosci at the first sound
  audio::NetConfig net;                     // what the engine opens the stream with
  std::shared_ptr<HeadStart> headStart;     // the work begun at launch, when there is any
};

// PoziomGlosnosci (0..100) under `settingsKey`, as the engine's 0..1; any thread.
float storedVolume(const QString& settingsKey);

class ConnectionWorker {
public:
  explicit ConnectionWorker(ConnectionJob job)
      : m_job(std::move(job)) {}

  // With a known address, connects at once; otherwise asks the main thread
  // to look the address up.
  void WatekPolaczeniaProc(const QString& playlist);
  // Creates the stream and buffers it; reports success or the failure code.
  void PolaczStrumien();

private:
  // 0 when the buffer is ready, else the error code of the failure.
  int buffer(audio::StreamHandle stream);
  void readHeaders(audio::StreamHandle stream);
  void report(int code, qint64 number, const QByteArray& text);
  void fail(audio::StreamHandle stream, int code);
  void startSound(audio::StreamHandle stream);
  bool stopped() const { return *m_job.stop; }

  ConnectionJob m_job;
};
