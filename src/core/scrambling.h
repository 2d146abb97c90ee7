#pragma once
// The scrambling of the constant texts, shared by the program and the
// build-time scrambler (tools/scrambler). Plain C++ so the tool needs no Qt.
//
// The arithmetic works on an alphabet of 88 printable ASCII characters: each
// group of three characters is shifted by the first three characters of the
// key, the key starting again for every group. A character outside the
// alphabet is copied unchanged and still takes its place in the group.
//
// Texts may hold any character: before scrambling, every UTF-8 byte that is
// not in the alphabet, and the escape character '%' itself, is written as
// '%' followed by two upper-case hex digits; descrambling undoes that.

#include <string>
#include <string_view>

namespace scrambling {

enum class Direction { Subtract, Add };

inline constexpr std::size_t kGroupLength = 3;

// The alphabet, in the program's own order (88 characters).
std::string_view alphabet();
// The key (20 characters, all from the alphabet).
std::string_view key();

// The group step over the whole text: groups of three, key restarted per group.
std::string shiftGroups(std::string_view text, Direction direction);

// Writes bytes outside the alphabet (and '%') as %XX.
std::string escape(std::string_view utf8);
// Undoes escape(); a '%' not followed by two hex digits stays as it is.
std::string unescape(std::string_view text);

// escape() then the adding direction: the stored form of a plain text.
std::string scramble(std::string_view plainUtf8);
// The subtracting direction then unescape(): the plain text of a stored form.
std::string descramble(std::string_view scrambled);

}  // namespace scrambling
