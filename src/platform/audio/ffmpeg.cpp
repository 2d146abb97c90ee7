#include "platform/audio/ffmpeg.h"

#include <dlfcn.h>

#include <mutex>
#include <string>
#include <type_traits>

namespace audio {
namespace {

// The major versions built against name the libraries' files.
std::string soname(const char* base, int major) {
  return std::string(base) + ".so." + std::to_string(major);
}

bool load(Ffmpeg& api) {
  // libavformat brings libavcodec and libavutil with it; lookups through
  // its handle reach them too.
  void* format = dlopen(soname("libavformat", LIBAVFORMAT_VERSION_MAJOR).c_str(), RTLD_LAZY | RTLD_LOCAL);
  void* resample =
      dlopen(soname("libswresample", LIBSWRESAMPLE_VERSION_MAJOR).c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!format || !resample)
    return false;
  bool complete = true;
  auto resolve = [&](auto& pointer, const char* name) {
    void* symbol = dlsym(format, name);
    if (!symbol)
      symbol = dlsym(resample, name);
    pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(symbol);
    complete = complete && symbol != nullptr;
  };
#define ETEROFON_FFMPEG_RESOLVE(name) resolve(api.name, #name);
  ETEROFON_FFMPEG_FUNCTIONS(ETEROFON_FFMPEG_RESOLVE)
#undef ETEROFON_FFMPEG_RESOLVE
  if (complete)
    api.av_log_set_level(AV_LOG_QUIET);  // damaged frames of a live stream are expected
  return complete;
}

}  // namespace

const Ffmpeg* loadFfmpeg() {
  static Ffmpeg api;
  static bool loaded = false;  // written once, under the once flag
  static std::once_flag once;
  std::call_once(once, [] { loaded = load(api); });
  return loaded ? &api : nullptr;
}

}  // namespace audio
