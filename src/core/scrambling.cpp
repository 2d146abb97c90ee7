/*
 * Shifts characters around a fixed alphabet by key positions, and adds a percent escape so that
 * other bytes survive the round trip. scramble escapes and then adds; descramble subtracts and
 * then unescapes, the exact reverse. All shared data is constant and built at compile time, so
 * results depend on the arguments alone.
 */
#include "core/scrambling.h"

#include <array>

namespace scrambling {
namespace {

// A character's index here is its value in the arithmetic, so reordering the alphabet changes
// every stored text. Each character must occur once: a duplicate would overwrite the earlier
// position and break the way back.
constexpr std::string_view kAlphabet =
    "HQN?su_$Kfj(2,FM>bk=o3crl4@~d1%:tEV9eUTxR!m]06 vJBZXG*CLSq'yw8nh.;pO)IDW5a-gi</&zA#[7+PY";
constexpr std::string_view kKey = "Zefirada25X10;Eter0f";
constexpr char kEscape = '%';
constexpr int kNotInAlphabet = -1;

static_assert(kAlphabet.size() == 88);
static_assert(kKey.size() == 20);

constexpr std::array<int, 256> makePositions() {
  std::array<int, 256> positions{};
  positions.fill(kNotInAlphabet);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    // The cast keeps the index within 0 to 255 where char is signed.
    positions[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
  }
  return positions;
}

constexpr std::array<int, 256> kPositions = makePositions();

int positionOf(char c) {
  return kPositions[static_cast<unsigned char>(c)];
}

char shiftOne(char c, std::size_t indexInGroup, Direction direction) {
  const int a = positionOf(c);
  if (a == kNotInAlphabet) {
    return c;
  }
  const int b = positionOf(kKey[indexInGroup % kKey.size()]);
  const int size = static_cast<int>(kAlphabet.size());
  const int shifted = direction == Direction::Add ? a + b : a - b;
  // The remainder of a negative number is negative in C++, hence the second step: 2 - 5 = -3
  // becomes 85, and 80 + 20 = 100 becomes 12.
  return kAlphabet[static_cast<std::size_t>(((shifted % size) + size) % size)];
}

int hexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string_view alphabet() {
  return kAlphabet;
}
std::string_view key() {
  return kKey;
}

std::string shiftGroups(std::string_view text, Direction direction) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    result.push_back(shiftOne(text[i], i % kGroupLength, direction));
  }
  return result;
}

std::string escape(std::string_view utf8) {
  static constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string result;
  result.reserve(utf8.size());
  for (const char c : utf8) {
    // '%' is in the alphabet but must be escaped too, or a plain "%41" would come back as "A".
    if (c != kEscape && positionOf(c) != kNotInAlphabet) {
      result.push_back(c);
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    result.push_back(kEscape);
    result.push_back(kHex[byte >> 4]);
    result.push_back(kHex[byte & 0x0f]);
  }
  return result;
}

std::string unescape(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The length test keeps both digit reads inside the text; a closing "%4" is copied as it is.
    if (text[i] == kEscape && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
        hexValue(text[i + 2]) >= 0) {
      result.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
      i += 2;
      continue;
    }
    result.push_back(text[i]);
  }
  return result;
}

std::string scramble(std::string_view plainUtf8) {
  return shiftGroups(escape(plainUtf8), Direction::Add);
}

std::string descramble(std::string_view scrambled) {
  return unescape(shiftGroups(scrambled, Direction::Subtract));
}

}  // namespace scrambling
