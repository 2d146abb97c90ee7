#include "feeds/feeditem.h"

#include <re2/re2.h>
#include <QStringDecoder>

#include <limits>
#include <string_view>

namespace {

constexpr char kItemPattern[] =
    "<item>(.*?)<title>(.*?)</title>(.*?)<link>(.*?)</link>(.*?)<description>(.*?)&lt;(.*?)"
    "<guid (.*?)>(.*?)</guid>(.*?)</item>";

// Groups 0 to 9: the whole match and the nine groups up to the identifier.
constexpr int kGroups = 10;
constexpr int kTitle = 2;
constexpr int kLink = 4;
constexpr int kGuid = 9;

// The pattern's literal pieces in order. Each but the last is followed by a
// lazy group that takes any bytes, so the pattern matches exactly when the
// pieces occur one after another, each starting where the one before ends or
// later. The first match then starts at the feed's first "<item>", and the
// lazy groups put every later piece at its first occurrence after the one
// before: the chain a left-to-right substring search finds.
constexpr std::string_view kPieces[] = {"<item>",  "<title>",       "</title>", "<link>",
                                        "</link>", "<description>", "&lt;",     "<guid ",
                                        ">",       "</guid>",       "</item>"};

// The stretch of the feed the first match covers; none when the pattern
// cannot match anywhere. Plain substring searches, one pass over the bytes,
// so the regular expression only ever runs over its own match.
std::optional<std::string_view> matchRegion(std::string_view feed) {
  const std::size_t start = feed.find(kPieces[0]);
  if (start == std::string_view::npos)
    return std::nullopt;
  std::size_t end = start + kPieces[0].size();
  for (std::size_t i = 1; i < std::size(kPieces); ++i) {
    const std::size_t at = feed.find(kPieces[i], end);
    if (at == std::string_view::npos)
      return std::nullopt;
    end = at + kPieces[i].size();
  }
  return feed.substr(start, end - start);
}

// Compiled once; RE2 objects are safe to use from several threads.
const RE2& itemPattern() {
  static const RE2 pattern = [] {
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingLatin1);  // bytes as they come
    options.set_dot_nl(true);
    options.set_case_sensitive(true);
    options.set_log_errors(false);
    // Room for the DFA on feeds of several MiB, so it never falls back to
    // the slower engines for the scan.
    options.set_max_mem(64 << 20);
    return RE2(kItemPattern, options);
  }();
  return pattern;
}

QString decodeUtf8(std::string_view bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
  return decoder.hasError() ? QString() : text;
}

}  // namespace

std::optional<std::int32_t> parseGuid(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  const std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty())
    return std::nullopt;
  // The magnitude of INT32_MIN is one more than INT32_MAX.
  const std::int64_t limit = std::int64_t(std::numeric_limits<std::int32_t>::max()) + (negative ? 1 : 0);
  std::int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9')
      return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > limit)
      return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

std::optional<FeedItem> firstFeedItem(std::string_view feed) {
  const std::optional<std::string_view> region = matchRegion(feed);
  return region ? patternFeedItem(*region) : std::nullopt;
}

std::optional<FeedItem> patternFeedItem(std::string_view feed) {
  const RE2& pattern = itemPattern();
  if (!pattern.ok())
    return std::nullopt;
  re2::StringPiece groups[kGroups];
  if (!pattern.Match(re2::StringPiece(feed.data(), feed.size()), 0, feed.size(), RE2::UNANCHORED, groups,
                     kGroups))
    return std::nullopt;
  const auto view = [](const re2::StringPiece& g) { return std::string_view(g.data(), g.size()); };
  const auto guid = parseGuid(view(groups[kGuid]));
  if (!guid)
    return std::nullopt;
  FeedItem item;
  item.title = decodeUtf8(view(groups[kTitle]));
  item.link = QString::fromUtf8(groups[kLink].data(), qsizetype(groups[kLink].size()));
  item.guid = *guid;
  return item;
}
