// libFuzzer target for the HTTP/ICY parsing: an answer head followed by a
// body with interleaved metadata, split into chunks where the input says.
#include "platform/audio/icyprotocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace audio::icy;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t end = headEnd(input);
  const std::string_view headText = input.substr(0, end == std::string_view::npos ? input.size() : end);
  const auto head = parseHead(headText);
  for (const std::string& line : headersFromFfmpeg(headText)) {
    if (line.find(':') == std::string::npos) {
      std::abort();
    }
  }
  if (!head || end == std::string_view::npos) {
    return 0;
  }
  // Small intervals reach the metadata states often.
  const std::size_t metaInt = head->metaInt % 64;
  std::string_view body = input.substr(end);
  Deinterleaver splitter(metaInt);
  std::string audio;
  std::size_t blockBytes = 0;
  std::size_t chunk = 1 + size % 7;
  while (!body.empty()) {
    const std::size_t n = std::min(chunk, body.size());
    splitter.feed(body.substr(0, n), audio, [&blockBytes](std::string_view block) {
      if (block.size() > kMaxMetadataBytes || block.find('\0') != std::string_view::npos) {
        std::abort();
      }
      blockBytes += block.size();
    });
    body.remove_prefix(n);
    chunk = chunk * 3 % 11 + 1;
  }
  if (metaInt == 0 && audio.size() != input.size() - end) {
    std::abort();
  }
  return 0;
}
