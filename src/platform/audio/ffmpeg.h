#pragma once
// FFmpeg, loaded by the engine when first needed rather than by the
// program's loader before main(): its libraries and the codec libraries
// they pull in are most of the time a launch spends before main(), and
// nothing needs them until the first stream opens. Engine::preload() starts
// the loading on a thread of its own at launch.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace audio {

// Every FFmpeg function the engine calls.
// clang-format off
#define ETEROFON_FFMPEG_FUNCTIONS(F) \
  F(av_dict_free) \
  F(av_dict_set) \
  F(av_dict_set_int) \
  F(av_find_input_format) \
  F(av_frame_alloc) \
  F(av_frame_free) \
  F(av_frame_unref) \
  F(av_free) \
  F(av_freep) \
  F(av_log_set_level) \
  F(av_malloc) \
  F(av_opt_get) \
  F(av_packet_alloc) \
  F(av_packet_free) \
  F(av_packet_unref) \
  F(av_probe_input_buffer2) \
  F(av_read_frame) \
  F(avcodec_alloc_context3) \
  F(avcodec_find_decoder) \
  F(avcodec_free_context) \
  F(avcodec_open2) \
  F(avcodec_parameters_to_context) \
  F(avcodec_receive_frame) \
  F(avcodec_send_packet) \
  F(avformat_alloc_context) \
  F(avformat_close_input) \
  F(avformat_find_stream_info) \
  F(avformat_open_input) \
  F(avio_alloc_context) \
  F(avio_context_free) \
  F(swr_alloc_set_opts2) \
  F(swr_convert) \
  F(swr_free) \
  F(swr_get_out_samples) \
  F(swr_init)
// clang-format on

struct Ffmpeg {
#define ETEROFON_FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
  ETEROFON_FFMPEG_FUNCTIONS(ETEROFON_FFMPEG_POINTER)
#undef ETEROFON_FFMPEG_POINTER
};

// Loads the libraries on first use (any thread; a second caller waits for
// the first); null when they cannot be loaded.
const Ffmpeg* loadFfmpeg();

// The loaded functions; only once loadFfmpeg() has said they are there
// (every stream's opening asks first).
inline const Ffmpeg& ff() {
  return *loadFfmpeg();
}

}  // namespace audio
