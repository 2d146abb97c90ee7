/*
 * Feeds packets to an FFmpeg decoder and resamples the frames it gives back to the mixer's rate
 * and channel count. open() must succeed before decode() is called; the resampler is made later,
 * from the first frame's own format. The codec context, frame and resampler belong to the object,
 * and the destructor frees them even when open() failed halfway.
 */
#include "platform/audio/decoder.h"

#include "platform/audio/audiooutput.h"

#include "platform/audio/ffmpeg.h"

namespace audio {

Decoder::~Decoder() {
  if (!m_swr && !m_frame && !m_codec) {
    return;  // never opened: the libraries may not be there
  }
  ff().swr_free(&m_swr);
  ff().av_frame_free(&m_frame);
  ff().avcodec_free_context(&m_codec);
}

bool Decoder::open(const AVCodecParameters* parameters) {
  const AVCodec* codec = ff().avcodec_find_decoder(parameters->codec_id);
  if (!codec) {
    return false;
  }
  m_codec = ff().avcodec_alloc_context3(codec);
  m_frame = ff().av_frame_alloc();
  if (!m_codec || !m_frame || ff().avcodec_parameters_to_context(m_codec, parameters) < 0) {
    return false;
  }
  m_codec->thread_count = 1;
  return ff().avcodec_open2(m_codec, codec, nullptr) == 0;
}

bool Decoder::convert(const AVFrame* frame, std::vector<float>& out) {
  if (!m_swr) {
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (ff().swr_alloc_set_opts2(
            &m_swr, &stereo, AV_SAMPLE_FMT_FLT, kRate, const_cast<AVChannelLayout*>(&frame->ch_layout),
            static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr) < 0 ||
        ff().swr_init(m_swr) < 0) {
      ff().swr_free(&m_swr);
      return false;
    }
  }
  const int room = ff().swr_get_out_samples(m_swr, frame->nb_samples);
  if (room <= 0) {
    return true;
  }
  const std::size_t start = out.size();
  // The room is an upper bound that also counts samples held back in the resampler, so the vector
  // is grown to it and then cut to what was written. With room 1200 and got 1100, 2400 floats are
  // added and the last 200 removed.
  out.resize(start + static_cast<std::size_t>(room) * kChannels);
  auto* dst = reinterpret_cast<std::uint8_t*>(out.data() + start);
  const int got = ff().swr_convert(m_swr, &dst, room, const_cast<const std::uint8_t**>(frame->extended_data),
                                   frame->nb_samples);
  out.resize(start + static_cast<std::size_t>(std::max(got, 0)) * kChannels);
  return got >= 0;
}

bool Decoder::decode(const AVPacket* packet, std::vector<float>& out) {
  if (ff().avcodec_send_packet(m_codec, packet) < 0) {
    return false;
  }
  bool any = false;
  while (ff().avcodec_receive_frame(m_codec, m_frame) == 0) {
    // convert() stands first so that it runs for each frame, even when any is already true.
    any = convert(m_frame, out) || any;
    ff().av_frame_unref(m_frame);
  }
  return any;
}

}  // namespace audio
