/*
 * Finds the program's version in an ELF file by looking for a note with a given name and type. The
 * header says where the section and segment tables lie; each is described by a NoteTable, so one
 * scan routine serves both. The scan loads a table, picks its note entries and searches the area
 * each points to. Sections are tried first, then segments. Sizes and offsets from the file are
 * checked before use, and malformed data ends in no version.
 */
#include "platform/system/versionnote.h"

#include <QByteArray>
#include <QFile>
#include <cstring>

namespace {

constexpr std::uint32_t kNoteType = 1;
constexpr char kNoteName[] = "Eterofon";  // with its NUL: name size 9
constexpr std::uint32_t kSectionTypeNote = 7;
constexpr std::uint32_t kSegmentTypeNote = 4;
// Bounds on what is read from a file that may be anything.
constexpr std::uint32_t kMaxTableEntries = 4096;
// Limit for one readAt call, 1 MiB; a larger table or note area is treated as unreadable.
constexpr qint64 kMaxRead = 1 << 20;

// Reads integers of the file's class and byte order from a byte buffer;
// every access is bounds-checked and a failed one sets ok() to false.
class ElfReader {
public:
  // Keeps a reference to the bytes, so the buffer must outlive the reader.
  ElfReader(const QByteArray& bytes, bool bigEndian)
      : m_bytes(bytes),
        m_bigEndian(bigEndian) {}

  // Stays false after one failed access, so a caller can read several fields and check once.
  bool ok() const { return m_ok; }

  std::uint64_t unsignedAt(qint64 offset, int size) {
    // Subtracting from the buffer size, rather than adding to the offset, avoids overflow with a
    // huge offset.
    if (offset < 0 || size <= 0 || offset > m_bytes.size() - size) {
      m_ok = false;
      return 0;
    }
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
      // Goes from the most significant byte down: little-endian 10 00 00 00 (hex) is read from
      // index 3 to 0 and gives 16.
      const int index = m_bigEndian ? i : size - 1 - i;
      value = (value << 8) | static_cast<unsigned char>(m_bytes[offset + index]);
    }
    return value;
  }

private:
  const QByteArray& m_bytes;
  bool m_bigEndian;
  bool m_ok = true;
};

// All or nothing: a short read gives an empty array, as does a size of zero, so callers never see
// part of a table.
QByteArray readAt(QFile& file, std::uint64_t offset, std::uint64_t size) {
  if (size > static_cast<std::uint64_t>(kMaxRead) || offset > static_cast<std::uint64_t>(file.size()) ||
      !file.seek(static_cast<qint64>(offset))) {
    return {};
  }
  QByteArray bytes = file.read(static_cast<qint64>(size));
  return bytes.size() == static_cast<qint64>(size) ? bytes : QByteArray();
}

// Rounds up to a multiple of four: 9 becomes 12, 16 stays 16.
std::uint64_t align4(std::uint64_t n) {
  return (n + 3) & ~std::uint64_t{3};
}

// Searches one note area (a note section or note segment).
std::optional<FileVersion> findInNotes(const QByteArray& area, bool bigEndian) {
  ElfReader reader(area, bigEndian);
  std::uint64_t offset = 0;
  // Each note begins with three four-byte fields, hence the 12 bytes that must remain.
  while (offset + 12 <= static_cast<std::uint64_t>(area.size())) {
    const auto at = static_cast<qint64>(offset);
    const std::uint64_t nameSize = reader.unsignedAt(at, 4);
    const std::uint64_t descSize = reader.unsignedAt(at + 4, 4);
    const std::uint64_t type = reader.unsignedAt(at + 8, 4);
    const std::uint64_t nameAt = offset + 12;
    // Name and descriptor are padded separately. With a name of 9 bytes and a descriptor of 16, a
    // note at 0 has its descriptor at 24 and the next note at 40.
    const std::uint64_t descAt = nameAt + align4(nameSize);
    const std::uint64_t next = descAt + align4(descSize);
    // The sizes are 32-bit values added in 64 bits, so the sum cannot wrap. Passing this test puts
    // name and descriptor inside the area, which the memcmp below relies on.
    if (next > static_cast<std::uint64_t>(area.size())) {
      return std::nullopt;
    }
    if (type == kNoteType && nameSize == sizeof kNoteName && descSize == 16 &&
        std::memcmp(area.constData() + nameAt, kNoteName, sizeof kNoteName) == 0) {
      FileVersion version{};
      for (int i = 0; i < 4; ++i) {
        version[static_cast<std::size_t>(i)] =
            static_cast<std::uint32_t>(reader.unsignedAt(static_cast<qint64>(descAt) + 4 * i, 4));
      }
      return version;
    }
    // At least 12 further on, even for an empty note, so the loop ends.
    offset = next;
  }
  return std::nullopt;
}

// Fields are widened to 64 bits, so the code after the header is the same for both classes.
struct ElfLayout {
  bool is64 = false;
  bool bigEndian = false;
  std::uint64_t sectionTable = 0;
  std::uint64_t sectionEntrySize = 0;
  std::uint64_t sectionCount = 0;
  std::uint64_t segmentTable = 0;
  std::uint64_t segmentEntrySize = 0;
  std::uint64_t segmentCount = 0;
};

std::optional<ElfLayout> readHeader(QFile& file) {
  const QByteArray header = file.read(64);
  // 52 bytes is a whole 32-bit header. A 64-bit one that is cut short passes here, but its fields
  // reach byte 62, so the reader's ok() rejects it below.
  if (header.size() < 52 || !header.startsWith("\x7f"
                                               "ELF")) {
    return std::nullopt;
  }
  ElfLayout layout;
  layout.is64 = header[4] == 2;
  layout.bigEndian = header[5] == 2;
  if ((header[4] != 1 && header[4] != 2) || (header[5] != 1 && header[5] != 2)) {
    return std::nullopt;
  }
  ElfReader reader(header, layout.bigEndian);
  const int word = layout.is64 ? 8 : 4;
  const qint64 tables = layout.is64 ? 32 : 28;  // e_phoff, then e_shoff
  layout.segmentTable = reader.unsignedAt(tables, word);
  layout.sectionTable = reader.unsignedAt(tables + word, word);
  // 54 in a 64-bit file and 42 in a 32-bit one; four two-byte fields follow, entry size before
  // count, segments before sections.
  const qint64 sizes = tables + 2 * word + 6;  // after e_flags and e_ehsize
  layout.segmentEntrySize = reader.unsignedAt(sizes, 2);
  layout.segmentCount = reader.unsignedAt(sizes + 2, 2);
  layout.sectionEntrySize = reader.unsignedAt(sizes + 4, 2);
  layout.sectionCount = reader.unsignedAt(sizes + 6, 2);
  if (!reader.ok()) {
    return std::nullopt;
  }
  return layout;
}

// Where one kind of table lies and where its entries keep type, offset and size; the field
// positions count from the start of an entry.
struct NoteTable {
  std::uint64_t offset;
  std::uint64_t entrySize;
  std::uint64_t count;
  std::uint64_t minimumEntrySize;
  std::uint32_t noteType;
  int typeField;
  int offsetField;
  int sizeField;
};

NoteTable sectionTable(const ElfLayout& layout) {
  // Gives offset and size at 24 and 32 in a 64-bit file, 16 and 20 in a 32-bit one.
  const int word = layout.is64 ? 8 : 4;
  // sh_type at 4; sh_offset and sh_size after sh_flags and sh_addr.
  return {layout.sectionTable, layout.sectionEntrySize,
          layout.sectionCount, layout.is64 ? 64u : 40u,
          kSectionTypeNote,    4,
          8 + 2 * word,        8 + 3 * word};
}

NoteTable segmentTable(const ElfLayout& layout) {
  const int word = layout.is64 ? 8 : 4;
  // p_type at 0; p_offset, then p_vaddr and p_paddr, then p_filesz.
  const int offsetField = layout.is64 ? 8 : 4;
  // Gives offset and size at 8 and 32 in a 64-bit file, 4 and 16 in a 32-bit one.
  return {layout.segmentTable, layout.segmentEntrySize,
          layout.segmentCount, layout.is64 ? 56u : 32u,
          kSegmentTypeNote,    0,
          offsetField,         offsetField + 3 * word};
}

// Looks through every note area that one header table lists.
std::optional<FileVersion> scanTable(QFile& file, const ElfLayout& layout, const NoteTable& table) {
  // The minimum entry size keeps the fields read below within their own entry; larger entries are
  // accepted and stepped over by their stated size.
  if (table.count == 0 || table.count > kMaxTableEntries || table.entrySize < table.minimumEntrySize) {
    return std::nullopt;
  }
  const QByteArray bytes = readAt(file, table.offset, table.count * table.entrySize);
  if (bytes.isEmpty()) {
    return std::nullopt;
  }
  ElfReader reader(bytes, layout.bigEndian);
  const int word = layout.is64 ? 8 : 4;
  for (std::uint64_t i = 0; i < table.count; ++i) {
    const auto entry = static_cast<qint64>(i * table.entrySize);
    if (reader.unsignedAt(entry + table.typeField, 4) != table.noteType) {
      continue;
    }
    const std::uint64_t offset = reader.unsignedAt(entry + table.offsetField, word);
    const std::uint64_t size = reader.unsignedAt(entry + table.sizeField, word);
    if (!reader.ok()) {
      return std::nullopt;
    }
    // An area that cannot be read comes back empty and holds no match, so the search goes on with
    // the next entry.
    if (auto version = findInNotes(readAt(file, offset, size), layout.bigEndian)) {
      return version;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<FileVersion> readVersionNote(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return std::nullopt;
  }
  const std::optional<ElfLayout> layout = readHeader(file);
  if (!layout) {
    return std::nullopt;
  }
  // The segments still serve a file whose section table is absent or lists no matching note.
  if (auto version = scanTable(file, *layout, sectionTable(*layout))) {
    return version;
  }
  return scanTable(file, *layout, segmentTable(*layout));
}
