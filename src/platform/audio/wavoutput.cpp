/*
 * Turns float frames into 16-bit samples, appends them to the file and then rewrites the 44-byte
 * header from the running total m_dataBytes. open() writes a first header for zero bytes of sound
 * and must return true before write() is called. Each write ends by waiting on the pacer for the
 * frames just written.
 */
#include "platform/audio/wavoutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace audio {
namespace {

void put32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    p[i] = static_cast<unsigned char>(v >> (8 * i));
  }
}

void put16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

}  // namespace

WavOutput::~WavOutput() {
  if (m_file) {
    std::fclose(m_file);
  }
}

bool WavOutput::open(const std::string& path) {
  m_file = std::fopen(path.c_str(), "wb");
  if (!m_file) {
    return false;
  }
  writeHeader();
  return true;
}

void WavOutput::writeHeader() {
  unsigned char h[44];
  std::memcpy(h, "RIFF", 4);
  // This size leaves out the tag and itself: 44 - 8 = 36, plus the samples.
  put32(h + 4, 36 + m_dataBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);
  put16(h + 20, 1);
  put16(h + 22, kChannels);
  put32(h + 24, kRate);
  put32(h + 28, kRate * kChannels * 2);
  put16(h + 32, kChannels * 2);
  put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, m_dataBytes);
  std::fseek(m_file, 0, SEEK_SET);
  std::fwrite(h, 1, sizeof h, m_file);
  // Back to the end, or the next samples would overwrite those already there.
  std::fseek(m_file, 0, SEEK_END);
}

bool WavOutput::write(const float* samples, int frames) {
  const std::size_t count = static_cast<std::size_t>(frames) * kChannels;
  m_pcm.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Keeps the product within 16 bits: 1.5 becomes 1.0 and then 32767.
    const float s = std::clamp(samples[i], -1.0f, 1.0f);
    m_pcm[i] = static_cast<std::int16_t>(std::lrint(s * 32767.0f));
  }
  const bool ok = std::fwrite(m_pcm.data(), sizeof(std::int16_t), count, m_file) == count;
  m_dataBytes += static_cast<std::uint32_t>(count * sizeof(std::int16_t));
  writeHeader();
  std::fflush(m_file);
  m_pacer.wait(frames);
  return ok;
}

}  // namespace audio
