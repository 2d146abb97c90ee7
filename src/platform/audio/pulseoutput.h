#pragma once
// PulseAudio playback through the simple API, on the mixer's thread.

#include "platform/audio/audiooutput.h"

struct pa_simple;

namespace audio {

class PulseOutput : public AudioOutput {
public:
  ~PulseOutput() override;
  bool open();
  bool write(const float* samples, int frames) override;
  void flush() override;
  int latencyFrames() override;

private:
  pa_simple* m_pa = nullptr;
};

}  // namespace audio
