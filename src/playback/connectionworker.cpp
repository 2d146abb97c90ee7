#include "playback/connectionworker.h"

#include "playback/playbackcontroller.h"
#include "playback/titlereader.h"

#include <algorithm>
#include <chrono>
#include <thread>

using Clock = std::chrono::steady_clock;

void ConnectionWorker::WatekPolaczeniaProc(const QString& lista) {
  const int polaczenie = m_job.polaczenie;
  if (m_job.adres.isEmpty()) {
    m_job.relay->post([polaczenie, lista](PlaybackController& c) { c.lookUp(polaczenie, lista); });
    return;
  }
  m_job.relay->post([polaczenie](PlaybackController& c) {
    if (c.current(polaczenie))
      c.notifyService();
  });
  PolaczStrumien();
}

void ConnectionWorker::PolaczStrumien() {
  audio::Engine& engine = *m_job.engine;
  const audio::StreamHandle kanal = engine.openUrl(m_job.adres);
  if (kanal == 0)
    return fail(0, static_cast<int>(engine.lastError()));
  if (const int kod = buffer(kanal))
    return fail(kanal, kod);
  readHeaders(kanal);
  auto relay = m_job.relay;
  const int polaczenie = m_job.polaczenie;
  auto tytul = std::make_shared<TitleReader>(engine, kanal, [relay, polaczenie](const QByteArray& t) {
    relay->post([polaczenie, t](PlaybackController& c) {
      if (c.current(polaczenie))
        c.WmStrumien(StrumienTytul, 0, t);
    });
  });
  tytul->OdczytajTytul();
  relay->post([polaczenie, kanal, tytul](PlaybackController& c) { c.streamReady(polaczenie, kanal, tytul); });
}

// Waits, without spinning, until the buffer is more than three quarters full,
// reporting every change of the percentage. Gives up when the stream ends or
// fails, when no data arrives for noDataMs, or when a server that trickles
// keeps it filling for longer than the buffer's length and phaseMs together.
int ConnectionWorker::buffer(audio::StreamHandle kanal) {
  const audio::Engine& engine = *m_job.engine;
  int shown = -1;
  std::int64_t downloaded = -1;
  Clock::time_point lastData = Clock::now();
  const Clock::time_point deadline = lastData + std::chrono::milliseconds(std::max(m_job.bufferMs, 0)) +
                                     std::chrono::milliseconds(m_job.phaseMs);
  while (!stopped()) {
    const audio::BufferFill fill = engine.bufferFill(kanal);
    if (fill.end <= 0)  // the download ended: closed by the server, or failed for want of data
      return static_cast<int>(engine.state(kanal) == audio::StreamState::Failed ? audio::Error::NoData
                                                                                : audio::Error::Ended);
    const int percent = static_cast<int>((fill.downloaded - fill.consumed) * 100 / fill.end);
    if (percent != shown)  // the engine's buffer may overfill a little
      report(StrumienBuforowanie, std::clamp(percent, 0, 100), {});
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
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  return static_cast<int>(audio::Error::Ended);
}

// The engine keeps each header's bytes as Latin-1 characters; the status path
// wants the bytes as received.
void ConnectionWorker::readHeaders(audio::StreamHandle kanal) {
  const QStringList headers = m_job.engine->headers(kanal);
  for (const QString& header : headers) {
    if (header.startsWith(QLatin1String("icy-name:")))
      report(StrumienNazwa, 0, header.mid(9).toLatin1());
    else if (header.startsWith(QLatin1String("icy-br:")))
      report(StrumienBitrate, 0, "bitrate: " + header.mid(7).toLatin1());
  }
}

void ConnectionWorker::report(int kod, qint64 liczba, const QByteArray& tekst) {
  const int polaczenie = m_job.polaczenie;
  m_job.relay->post([polaczenie, kod, liczba, tekst](PlaybackController& c) {
    if (c.current(polaczenie))
      c.WmStrumien(kod, liczba, tekst);
  });
}

void ConnectionWorker::fail(audio::StreamHandle kanal, int kod) {
  const int polaczenie = m_job.polaczenie;
  m_job.relay->post(
      [polaczenie, kanal, kod](PlaybackController& c) { c.streamFailed(polaczenie, kanal, kod); });
}
