#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "art/art.h"
#include "art/written_art.h"

namespace glyphsmith::art {

// A .bin file: the character and attribute bytes of the cells, row after row,
// with no header; the width comes from a SAUCE record (BinaryText, FileType
// = width / 2), so it is even and at most 510, and is 80 without one.
inline constexpr std::size_t kMaxBinWidth = 510;

// The art's cells, the end-of-file byte, its comments and a SAUCE record
// (BinaryText, FileType width / 2, iCE flag as the art has it, font "IBM VGA"
// unless it names another). Art of an odd width gets a blank column more, said
// in a warning; art wider than kMaxBinWidth is refused (FormatError).
WrittenArt WriteBin(const Art& art);

// Reads a whole .bin file, `width` columns wide if given, else as its record
// says. With a SAUCE record the data ends where the record (and its comment
// block and end-of-file byte) begins, so a byte 26 inside the data is a cell
// like any other. Any bytes are some art; bytes that do not fill a last row
// are left out with a warning.
ReadArt ReadBin(std::string_view file, std::optional<std::size_t> width = std::nullopt);

}  // namespace glyphsmith::art
