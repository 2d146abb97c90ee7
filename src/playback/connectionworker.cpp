#include "playback/connectionworker.h"

#include "core/settings.h"
#include "playback/headstart.h"
#include "playback/playbackcontroller.h"
#include "playback/titlereader.h"

#include <algorithm>
#include <chrono>

using Clock = std::chrono::steady_clock;

void ConnectionWorker::WatekPolaczeniaProc(const QString& playlist) {
  const int attempt = m_job.attempt;
  if (m_job.address.isEmpty()) {
    // A playlist fetched since launch is taken as it is; the wait is short,
    // as the head start began its fetch before this attempt.
    bool unreachable = false;
    std::optional<QByteArray> early =
        m_job.headStart ? m_job.headStart->playlist(playlist, &unreachable) : std::nullopt;
    m_job.relay->post([attempt, playlist, early, unreachable](PlaybackController& c) {
      c.lookUp(attempt, playlist, early, unreachable);
    });
    return;
  }
  m_job.relay->post([attempt](PlaybackController& c) {
    if (c.current(attempt))
      c.notifyService();
  });
  PolaczStrumien();
}

void ConnectionWorker::PolaczStrumien() {
  audio::Engine& engine = *m_job.engine;
  audio::Error early = audio::Error::Ok;
  audio::StreamHandle stream =
      m_job.headStart ? m_job.headStart->stream(m_job.address, m_job.net, &early) : 0;
  if (stream == 0 && early != audio::Error::Ok)
    return fail(0, static_cast<int>(early));  // the opening begun at launch was this attempt's one
  if (stream == 0)
    stream = engine.openUrl(m_job.address);
  if (stream == 0)
    return fail(0, static_cast<int>(engine.lastError()));
  if (const int code = buffer(stream))
    return fail(stream, code);
  readHeaders(stream);
  auto relay = m_job.relay;
  const int attempt = m_job.attempt;
  auto reader = std::make_shared<TitleReader>(engine, stream, [relay, attempt](const QByteArray& t) {
    relay->post([attempt, t](PlaybackController& c) {
      if (c.current(attempt))
        c.WmStrumien(ReportTitle, 0, t);
    });
  });
  reader->OdczytajTytul();
  startSound(stream);
  relay->post([attempt, stream, reader](PlaybackController& c) { c.streamReady(attempt, stream, reader); });
}

float storedVolume(const QString& settingsKey) {
  return static_cast<float>(settings::read(settingsKey, settings::PoziomGlosnosci)) / 100.0f;
}

// The volume is set before the first sound, so nothing plays louder than
// asked. An attempt ended by the listener or by the program (stop, sleep,
// exit) raises the stop flag before it releases the engine: a stream that
// slips through between the check and the start is ended by that release
// or freed by the controller, which drops the stale attempt's report.
void ConnectionWorker::startSound(audio::StreamHandle stream) {
  if (stopped())
    return;
  audio::Engine& engine = *m_job.engine;
  engine.setVolume(stream, storedVolume(m_job.settingsKey));
  engine.play(stream);  // a refusal is met again, and reported, by the controller
}

// Waits, without spinning, until the buffer is more than three quarters full,
// reporting every change of the percentage. Gives up when the stream ends or
// fails, when no data arrives for noDataMs, or when a server that trickles
// keeps it filling for longer than the buffer's length and phaseMs together.
int ConnectionWorker::buffer(audio::StreamHandle stream) {
  const audio::Engine& engine = *m_job.engine;
  int shown = -1;
  std::int64_t downloaded = -1;
  Clock::time_point lastData = Clock::now();
  const Clock::time_point deadline = lastData + std::chrono::milliseconds(std::max(m_job.bufferMs, 0)) +
                                     std::chrono::milliseconds(m_job.phaseMs);
  while (!stopped()) {
    const audio::BufferFill fill = engine.bufferFill(stream);
    if (fill.end <= 0)  // the download ended: closed by the server, or failed for want of data
      return static_cast<int>(engine.state(stream) == audio::StreamState::Failed ? audio::Error::NoData
                                                                                 : audio::Error::Ended);
    const int percent = static_cast<int>((fill.downloaded - fill.consumed) * 100 / fill.end);
    if (percent != shown)  // the engine's buffer may overfill a little
      report(ReportBuffering, std::clamp(percent, 0, 100), {});
    shown = percent;
    if (percent > 75)
      return 0;
    if (fill.downloaded != downloaded) {
      downloaded = fill.downloaded;
      lastData = Clock::now();
    } else if (Clock::now() - lastData > std::chrono::milliseconds(m_job.noDataMs)) {
      return static_cast<int>(audio::Error::NoData);
    }
    if (Clock::now() >= deadline)
      return static_cast<int>(audio::Error::Timeout);
    // The next pass comes after 40 ms, or at once when the buffer is ready:
    // a server's opening burst fills it within a few milliseconds.
    engine.waitForBuffer(stream, (fill.end * 76 + 99) / 100, 40);  // the bytes of "above 75 %"
  }
  return static_cast<int>(audio::Error::Ended);
}

// The engine keeps each header's bytes as Latin-1 characters; the status path
// wants the bytes as received.
void ConnectionWorker::readHeaders(audio::StreamHandle stream) {
  const QStringList headers = m_job.engine->headers(stream);
  for (const QString& header : headers) {
    if (header.startsWith(QLatin1String("icy-name:")))
      report(ReportName, 0, header.mid(9).toLatin1());
    else if (header.startsWith(QLatin1String("icy-br:")))
      report(ReportBitrate, 0, "bitrate: " + header.mid(7).toLatin1());
  }
}

void ConnectionWorker::report(int code, qint64 number, const QByteArray& text) {
  const int attempt = m_job.attempt;
  m_job.relay->post([attempt, code, number, text](PlaybackController& c) {
    if (c.current(attempt))
      c.WmStrumien(code, number, text);
  });
}

void ConnectionWorker::fail(audio::StreamHandle stream, int code) {
  const int attempt = m_job.attempt;
  m_job.relay->post(
      [attempt, stream, code](PlaybackController& c) { c.streamFailed(attempt, stream, code); });
}
