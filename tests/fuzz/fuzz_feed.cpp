// libFuzzer target for the feed scan: any bytes give at most one item whose
// identifier reads back as itself, and the narrowed scan answers what the
// pattern over every byte does.
#include "feeds/feeditem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view feed(reinterpret_cast<const char*>(data), size);
  const auto item = firstFeedItem(feed);
  const auto whole = patternFeedItem(feed);
  if (item.has_value() != whole.has_value() ||
      (item && (item->guid != whole->guid || item->title != whole->title || item->link != whole->link)))
    std::abort();
  if (item) {
    const std::string guid = std::to_string(item->guid);
    if (feed.find("</guid>") == std::string_view::npos || parseGuid(guid) != item->guid)
      std::abort();
  }
  const auto guid = parseGuid(feed);
  if (guid && std::to_string(*guid) != feed &&
      feed.find_first_not_of("-0123456789") != std::string_view::npos)
    std::abort();
  return 0;
}
