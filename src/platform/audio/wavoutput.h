#pragma once
// Writes the sound that would be played to a 16-bit stereo WAV file, at
// real-time pace (test sink "wav:/path"). The header is kept valid after
// every write, so the file can be read while it grows.

#include "platform/audio/audiooutput.h"
#include "platform/audio/pacer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace audio {

class WavOutput : public AudioOutput {
public:
  ~WavOutput() override;
  bool open(const std::string& path);
  bool write(const float* samples, int frames) override;

private:
  void writeHeader();

  std::FILE* m_file = nullptr;
  std::uint32_t m_dataBytes = 0;
  std::vector<std::int16_t> m_pcm;
  Pacer m_pacer{kRate};
};

}  // namespace audio
