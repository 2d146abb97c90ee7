#pragma once
// Pure parsing of what an HTTP/ICY radio server sends: the response head and
// the metadata blocks interleaved with the audio. No I/O, no Qt, so it can be
// fed arbitrary bytes by a fuzzer.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace audio::icy {

inline constexpr std::size_t kMaxHeadBytes = 16 * 1024;
inline constexpr std::size_t kMaxMetadataBytes = 255 * 16;

struct ResponseHead {
  int status = 0;                  // 200, 404 ... ("ICY 200 OK" gives 200)
  std::vector<std::string> lines;  // header lines as sent, ICY ones first
  std::string contentType;         // lower case, parameters dropped
  std::string location;            // redirect target, as sent
  std::size_t metaInt = 0;         // audio bytes between metadata blocks; 0: none
};

// Offset just past the blank line that ends the head, or npos when the head
// is not complete yet.
std::size_t headEnd(std::string_view data);

// Parses a complete head (status line and header lines). Empty when the
// status line is neither HTTP/x.y nor ICY.
std::optional<ResponseHead> parseHead(std::string_view head);

// FFmpeg gives the ICY headers as "key: value\n" lines; turns them into
// "key:value" with the value as the server sent it.
std::vector<std::string> headersFromFfmpeg(std::string_view text);

// The text of a metadata block: its bytes up to the NUL padding.
std::string_view metadataText(std::string_view block);

// Splits a body with interleaved metadata into audio bytes and metadata
// blocks. A block of length 0 means "no change" and is not reported.
class Deinterleaver {
public:
  explicit Deinterleaver(std::size_t metaInt = 0);
  // Appends the audio bytes of `in` to `audio`; calls onBlock for each
  // complete non-empty metadata block, padding stripped.
  void feed(std::string_view in, std::string& audio, const std::function<void(std::string_view)>& onBlock);

private:
  enum class Phase { Audio, Length, Block };
  std::size_t m_metaInt;
  Phase m_phase = Phase::Audio;
  std::size_t m_left;   // bytes left in the current phase
  std::string m_block;  // metadata block being collected
};

}  // namespace audio::icy
