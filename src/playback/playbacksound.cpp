// The notification sounds: played beside the stream, not through it.

#include "platform/audio/engine.h"
#include "playback/playbackcontroller.h"

void PlaybackController::playSoundFile(const QString& plik) {
  if (!m_engine->isInitialised() && !InicjujDzwiek())
    return;
  if (const audio::StreamHandle dzwiek = m_engine->openFile(plik))
    m_engine->play(dzwiek);
}
