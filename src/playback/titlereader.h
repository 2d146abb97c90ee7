#pragma once
// Reads the title from a stream's latest metadata block and sends it on,
// once per change: the engine reports every block, repeats included. Used on
// the connection thread before playback and then on the engine's metadata
// thread, one at a time or together; the last title is guarded.

#include "platform/audio/engine.h"

#include <QByteArray>

#include <functional>
#include <mutex>

class TitleReader {
public:
  using Send = std::function<void(const QByteArray& title)>;

  TitleReader(audio::Engine& engine, audio::StreamHandle stream, Send send)
      : m_engine(engine),
        m_stream(stream),
        m_send(std::move(send)) {}

  // Any thread: reads the metadata and sends a title that differs from the
  // last one sent. Blocks without a title send nothing.
  void OdczytajTytul();

private:
  audio::Engine& m_engine;  // outlives its streams and their callbacks
  const audio::StreamHandle m_stream;
  const Send m_send;
  std::mutex m_mutex;
  QByteArray m_last;       // written by whichever thread reads, under m_mutex
  bool m_sentAny = false;  // likewise
};
