#pragma once
// The newest episode of the station's podcast feed, found by one fixed
// pattern over the feed's raw bytes.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>

struct FeedItem {
  QString title;  // decoded from UTF-8; empty when the bytes are not UTF-8
  QString link;   // as written in the feed
  std::int32_t guid = 0;
};

// The identifier text as a signed 32-bit decimal: an optional "-" and digits,
// nothing else (no blanks, no "+", no hexadecimal), within the 32-bit range.
// None otherwise.
std::optional<std::int32_t> parseGuid(std::string_view text);

// The first place in the feed where the item pattern matches (case-sensitive,
// "." also matching line breaks, every group as short as possible), with its
// title, link and identifier. None when nothing matches or the identifier is
// not a decimal that fits 32 bits. The time taken grows linearly with the
// feed's size.
std::optional<FeedItem> firstFeedItem(std::string_view feed);

// The same answer from the regular expression alone, run over every byte of
// `feed`; firstFeedItem narrows the bytes first with substring searches.
std::optional<FeedItem> patternFeedItem(std::string_view feed);
