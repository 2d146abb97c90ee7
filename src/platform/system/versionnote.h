#pragma once
// Reads the program's version note from an ELF file: a note named
// "Eterofon", type 1, whose descriptor holds four 32-bit version numbers
// (the build writes it; see cmake/EterofonVersionNote.cmake). Any file is
// safe to give: truncated, garbage or hostile headers give no version.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

using FileVersion = std::array<std::uint32_t, 4>;

std::optional<FileVersion> readVersionNote(const QString& path);
