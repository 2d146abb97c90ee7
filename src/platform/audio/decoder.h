#pragma once
// Decodes one stream's packets to 44100 Hz stereo float frames.

#include <vector>

struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace audio {

class Decoder {
public:
  Decoder() = default;
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  bool open(const AVCodecParameters* parameters);
  // Appends the frames decoded from `packet` to `out` (interleaved stereo).
  // False when the packet could not be decoded.
  bool decode(const AVPacket* packet, std::vector<float>& out);

private:
  bool convert(const AVFrame* frame, std::vector<float>& out);

  AVCodecContext* m_codec = nullptr;
  SwrContext* m_swr = nullptr;
  AVFrame* m_frame = nullptr;
};

}  // namespace audio
