#pragma once
// Discards the sound at real-time pace (test sink "null").

#include "platform/audio/audiooutput.h"
#include "platform/audio/pacer.h"

namespace audio {

class NullOutput : public AudioOutput {
public:
  bool write(const float*, int frames) override {
    m_pacer.wait(frames);
    return true;
  }

private:
  Pacer m_pacer{kRate};
};

}  // namespace audio
