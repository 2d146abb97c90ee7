#include "platform/audio/ffmpeg.h"

#include "platform/memory/libraries.h"

#include <dlfcn.h>
#include <unistd.h>

#include <mutex>
#include <set>
#include <string>
#include <type_traits>

namespace audio {
namespace {

// The files of libavformat, libavcodec, libavutil and libswresample;
// written once, under loadFfmpeg's once flag.
std::set<std::string> g_ownFiles;

// The major versions built against name the libraries' files.
std::string soname(const char* base, int major) {
  return std::string(base) + ".so." + std::to_string(major);
}

// The libraries are looked for in the folder libavutil came from, where
// the packages put them; by name elsewhere.
void* openNextTo(const std::string& folder, const std::string& name) {
  const std::string path = folder + "/" + name;
  if (!folder.empty() && access(path.c_str(), R_OK) == 0)
    return platform::openLibraryLean(path);
  return platform::openLibraryLean(name);
}

// Debian's libavcodec and libavformat need some ninety other libraries
// (codecs, TLS, fonts) the engine never calls into. They are loaded a
// library at a time, each step dropping the file pages its loading
// touched, so the resident set never holds them all and stays lower while
// playing.
bool load(Ffmpeg& api) {
  const std::set<std::string> before = platform::loadedLibraries();
  void* util = platform::openLibraryLean(soname("libavutil", LIBAVUTIL_VERSION_MAJOR));
  if (!util)
    return false;
  const std::string utilPath = platform::libraryPathOf(dlsym(util, "av_version_info"));
  const std::size_t slash = utilPath.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : utilPath.substr(0, slash);
  // libavformat brings libavcodec with it; lookups through its handle reach
  // them all.
  void* codec = openNextTo(folder, soname("libavcodec", LIBAVCODEC_VERSION_MAJOR));
  void* format = codec ? openNextTo(folder, soname("libavformat", LIBAVFORMAT_VERSION_MAJOR)) : nullptr;
  void* resample = openNextTo(folder, soname("libswresample", LIBSWRESAMPLE_VERSION_MAJOR));
  // Loading the later libraries read the symbol tables of the earlier ones.
  platform::releaseLibraryPagesLoadedAfter(before);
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
  if (!complete)
    return false;
  api.av_log_set_level(AV_LOG_QUIET);  // damaged frames of a live stream are expected
  for (auto function :
       {reinterpret_cast<const void*>(api.avformat_open_input),
        reinterpret_cast<const void*>(api.avcodec_find_decoder),
        reinterpret_cast<const void*>(api.av_log_set_level), reinterpret_cast<const void*>(api.swr_init)})
    g_ownFiles.insert(platform::libraryPathOf(function));
  return true;
}

}  // namespace

void releaseFfmpegPages() {
  if (!loadFfmpeg())
    return;
  platform::releaseLibraryPages([](const std::string& path) { return g_ownFiles.count(path) != 0; });
}

const Ffmpeg* loadFfmpeg() {
  static Ffmpeg api;
  static bool loaded = false;  // written once, under the once flag
  static std::once_flag once;
  std::call_once(once, [] { loaded = load(api); });
  return loaded ? &api : nullptr;
}

}  // namespace audio
