/*
 * Turns the bytes of a server's reply into a response head, then into separate audio and metadata.
 * headEnd() tells when enough has arrived, and parseHead() splits that text into lines, insists on
 * a valid status line and picks out the headers the player needs. Deinterleaver is a state machine
 * that keeps its place between feed() calls, so the input may be cut at any byte. ResponseHead
 * holds copies, while metadataText() returns a view into its argument.
 */
#include "platform/audio/icyprotocol.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace audio::icy {
namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) {
    return false;
  }
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // The casts matter: tolower is undefined for a negative char, and header bytes may be above
    // 127.
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

// "HTTP/1.1 200 OK" or "ICY 200 OK": the code, or 0 when not a status line.
int parseStatus(std::string_view line) {
  if (!startsWithNoCase(line, "HTTP/") && !startsWithNoCase(line, "ICY ")) {
    return 0;
  }
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos) {
    return 0;
  }
  std::string_view rest = trim(line.substr(space + 1));
  int code = 0;
  // Reads at most three characters and needs all three: "200 OK" gives 200, "20 OK" stops early
  // and is refused. The range check also drops "-12", which fills three characters.
  const auto [end, ec] =
      std::from_chars(rest.data(), rest.data() + std::min<std::size_t>(rest.size(), 3), code);
  if (ec != std::errc{} || end != rest.data() + 3 || code < 100 || code > 999) {
    return 0;
  }
  return code;
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    lines.push_back(line);
    // A last line without a newline is kept, while text ending in a newline adds no empty line
    // after it.
    if (nl == std::string_view::npos) {
      break;
    }
    text.remove_prefix(nl + 1);
  }
  return lines;
}

std::size_t parseMetaInt(std::string_view value) {
  std::size_t n = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  // A server asking for a block after more than 1 MiB of audio is broken.
  if (ec != std::errc{} || end != value.data() + value.size() || n > (1u << 20)) {
    return 0;
  }
  return n;
}

void applyHeader(ResponseHead& head, std::string_view name, std::string_view value) {
  // Prefix and length together make a case-blind equality test. If a header is repeated, the last
  // one wins.
  if (startsWithNoCase(name, "content-type") && name.size() == 12) {
    std::string_view type = value.substr(0, value.find(';'));
    head.contentType = lower(trim(type));
  } else if (startsWithNoCase(name, "location") && name.size() == 8) {
    head.location = std::string(value);
  } else if (startsWithNoCase(name, "icy-metaint") && name.size() == 11) {
    head.metaInt = parseMetaInt(value);
  }
}

}  // namespace

// Accepts LF and CRLF endings, even mixed. For "A\r\n\r\n" the newline at index 2 is followed by
// "\r\n", so the result is 5, the first body byte.
std::size_t headEnd(std::string_view data) {
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] != '\n') {
      continue;
    }
    if (i + 1 < data.size() && data[i + 1] == '\n') {
      return i + 2;
    }
    if (i + 2 < data.size() && data[i + 1] == '\r' && data[i + 2] == '\n') {
      return i + 3;
    }
  }
  return std::string_view::npos;
}

std::optional<ResponseHead> parseHead(std::string_view text) {
  const std::vector<std::string_view> lines = splitLines(text);
  if (lines.empty()) {
    return std::nullopt;
  }
  ResponseHead head;
  head.status = parseStatus(lines.front());
  if (head.status == 0) {
    return std::nullopt;
  }
  std::vector<std::string> icyLines;
  std::vector<std::string> otherLines;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::size_t colon = line.find(':');
    // Malformed lines are skipped rather than failing the head.
    if (line.empty() || colon == std::string_view::npos || colon == 0) {
      continue;
    }
    applyHeader(head, trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    (startsWithNoCase(line, "icy-") ? icyLines : otherLines).emplace_back(line);
  }
  // Two lists are joined so that the ICY lines come first with the order inside each group
  // unchanged.
  head.lines = std::move(icyLines);
  head.lines.insert(head.lines.end(), otherLines.begin(), otherLines.end());
  return head;
}

std::vector<std::string> headersFromFfmpeg(std::string_view text) {
  std::vector<std::string> out;
  for (std::string_view line : splitLines(text)) {
    // Only the first separator loses its space: "icy-name: My: Radio" becomes "icy-name:My:
    // Radio".
    const std::size_t sep = line.find(": ");
    if (sep == std::string_view::npos || sep == 0) {
      continue;
    }
    std::string joined(line.substr(0, sep + 1));
    joined.append(line.substr(sep + 2));
    out.push_back(std::move(joined));
  }
  return out;
}

std::string_view metadataText(std::string_view block) {
  return block.substr(0, block.find('\0'));
}

Deinterleaver::Deinterleaver(std::size_t metaInt)
    : m_metaInt(metaInt),
      m_left(metaInt) {}

void Deinterleaver::feed(std::string_view in, std::string& audio,
                         const std::function<void(std::string_view)>& onBlock) {
  // Without this case the audio phase would start with nothing left and take an audio byte for a
  // length.
  if (m_metaInt == 0) {
    audio.append(in);
    return;
  }
  while (!in.empty()) {
    switch (m_phase) {
    case Phase::Audio: {
      const std::size_t n = std::min(m_left, in.size());
      audio.append(in.substr(0, n));
      in.remove_prefix(n);
      m_left -= n;
      if (m_left == 0) {
        m_phase = Phase::Length;
      }
      break;
    }
    case Phase::Length:
      // The length byte counts units of 16: 3 announces 48 bytes, 255 the maximum of 4080. The
      // cast keeps bytes from 128 up from turning negative.
      m_left = static_cast<unsigned char>(in.front()) * std::size_t{16};
      in.remove_prefix(1);
      m_block.clear();
      m_phase = m_left == 0 ? Phase::Audio : Phase::Block;
      if (m_left == 0) {
        m_left = m_metaInt;
      }
      break;
    case Phase::Block: {
      const std::size_t n = std::min(m_left, in.size());
      m_block.append(in.substr(0, n));
      in.remove_prefix(n);
      m_left -= n;
      if (m_left == 0) {
        // The state moves on before the callback runs. The view handed out points into m_block,
        // which the next length byte clears, so a handler must copy what it keeps.
        m_phase = Phase::Audio;
        m_left = m_metaInt;
        onBlock(metadataText(m_block));
      }
      break;
    }
    }
  }
}

}  // namespace audio::icy
