#pragma once
// Text of one log record, built in a buffer the caller owns. Nothing here
// allocates or takes a lock, so a signal handler can use it too. What does
// not fit into the buffer is cut off.

#include <cstddef>
#include <cstdint>

class RecordText {
public:
  RecordText(char* buffer, std::size_t capacity) noexcept;

  void append(const char* text) noexcept;
  void append(const char* text, std::size_t length) noexcept;
  // Control characters become spaces, so the text cannot break the
  // record's line structure; at most `limit` bytes, cut at a character
  // boundary.
  void appendOneLine(const char* text, std::size_t limit) noexcept;
  void appendDecimal(std::uint64_t value) noexcept;
  // Lower-case hexadecimal, zero-padded on the left to `digits`.
  void appendHex(std::uint64_t value, int digits) noexcept;
  void endLine() noexcept;
  // Closes the record with an empty line, also when the buffer is full.
  void finish() noexcept;

  const char* data() const noexcept { return m_buffer; }
  std::size_t size() const noexcept { return m_size; }

private:
  char* m_buffer;
  std::size_t m_capacity;
  std::size_t m_size = 0;
};
