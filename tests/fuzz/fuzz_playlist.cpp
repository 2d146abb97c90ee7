// libFuzzer target for reading a stream address out of a playlist, and the
// title out of a metadata block, from the same bytes.
#include "playback/streamtext.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray input =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString address = streamAddressFromPlaylist(input);
  // The address is one trimmed line.
  if (address.contains(QLatin1Char('\n')) || address != address.trimmed()) {
    std::abort();
  }
  if (const std::optional<QByteArray> title = titleFromMetadata(input)) {
    if (title->size() > input.size()) {
      std::abort();
    }
    decodeStatus(*title);
  }
  return 0;
}
