/*
 * Picks one output from an environment variable and opens it, with PulseAudio for an unset or
 * unrecognised value.
 */
#include "platform/audio/audiooutput.h"

#include "platform/audio/nulloutput.h"
#include "platform/audio/pulseoutput.h"
#include "platform/audio/wavoutput.h"

#include <cstdlib>
#include <string>

namespace audio {

std::unique_ptr<AudioOutput> makeOutput(Error& error) {
  const char* env = std::getenv("ETEROFON_AUDIO_SINK");
  const std::string sink = env ? env : "";
  // Set before any attempt, so an early return with null already carries the error; the branches
  // that succeed overwrite it with Ok.
  error = Error::NoDevice;
  if (sink == "null") {
    error = Error::Ok;
    return std::make_unique<NullOutput>();
  }
  if (sink.rfind("wav:", 0) == 0) {
    auto wav = std::make_unique<WavOutput>();
    if (!wav->open(sink.substr(4))) {
      return nullptr;
    }
    error = Error::Ok;
    return wav;
  }
  auto pulse = std::make_unique<PulseOutput>();
  if (!pulse->open()) {
    return nullptr;
  }
  error = Error::Ok;
  return pulse;
}

}  // namespace audio
