/*
 * Copies bytes into the caller's buffer and moves m_size forward, stopping at m_capacity, so the
 * subtraction for the remaining room cannot wrap. No terminating zero is written: readers need
 * size() along with data(). Call finish() last, since it may cut the tail to make room.
 */
#include "platform/exceptlog/RecordText.h"

#include <cstring>

RecordText::RecordText(char* buffer, std::size_t capacity) noexcept
    : m_buffer(buffer),
      m_capacity(capacity) {}

void RecordText::append(const char* text) noexcept {
  if (text)
    append(text, std::strlen(text));
}

void RecordText::append(const char* text, std::size_t length) noexcept {
  const std::size_t room = m_capacity - m_size;
  if (length > room)
    length = room;
  std::memcpy(m_buffer + m_size, text, length);
  m_size += length;
}

void RecordText::appendOneLine(const char* text, std::size_t limit) noexcept {
  if (!text)
    return;
  // Reading one byte past the limit tells an exact fit from a text to cut. With limit 4, "abcé" (5
  // bytes) would be cut inside é, so the length drops to 3.
  std::size_t length = ::strnlen(text, limit + 1);
  if (length > limit) {
    length = limit;
    // Step back over UTF-8 continuation bytes so no character is split.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
      --length;
  }
  for (std::size_t i = 0; i < length && m_size < m_capacity; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    m_buffer[m_size++] = (c < 0x20 || c == 0x7F) ? ' ' : static_cast<char>(c);
  }
}

void RecordText::appendDecimal(std::uint64_t value) noexcept {
  // Room for the largest 64-bit value, which has 20 digits; they are collected lowest first.
  char digits[20];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0 && m_size < m_capacity)
    m_buffer[m_size++] = digits[--count];
}

void RecordText::appendHex(std::uint64_t value, int digits) noexcept {
  static const char kDigits[] = "0123456789abcdef";
  char text[16];
  int count = 0;
  do {
    text[count++] = kDigits[value & 0xF];
    value >>= 4;
  } while (value != 0 && count < 16);
  // Pads before the reversal: 0x1f with 4 digits is held as "f100" and comes out as "001f".
  while (count < digits && count < 16)
    text[count++] = '0';
  while (count > 0 && m_size < m_capacity)
    m_buffer[m_size++] = text[--count];
}

void RecordText::endLine() noexcept {
  append("\n", 1);
}

void RecordText::finish() noexcept {
  if (m_capacity < 2)
    return;
  // Gives up the last two bytes of a full buffer, so that the line end and the empty line both
  // fit.
  if (m_size + 2 > m_capacity)
    m_size = m_capacity - 2;
  if (m_size == 0 || m_buffer[m_size - 1] != '\n')
    endLine();
  if (m_size + 1 > m_capacity)
    m_size = m_capacity - 1;
  endLine();
}
