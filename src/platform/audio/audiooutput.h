#pragma once
// Where mixed sound goes: 44100 Hz, stereo, interleaved float frames. Used
// only by the mixer's thread.

#include "platform/audio/engine.h"

#include <memory>

namespace audio {

inline constexpr int kRate = 44100;
inline constexpr int kChannels = 2;

class AudioOutput {
public:
  virtual ~AudioOutput() = default;
  // Plays `frames` frames; blocks until the device takes them, so the
  // caller runs at real-time pace.
  virtual bool write(const float* samples, int frames) = 0;
  // Drops what is queued but not yet heard (all streams stopped).
  virtual void flush() {}
  // Frames written but not yet heard.
  virtual int latencyFrames() { return 0; }
};

// The output chosen by ETEROFON_AUDIO_SINK ("wav:/path", "null"), else
// PulseAudio. Null with `error` set when the device cannot be opened.
std::unique_ptr<AudioOutput> makeOutput(Error& error);

}  // namespace audio
