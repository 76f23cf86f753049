#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "art/art.h"
#include "art/format_error.h"

namespace glyphsmith::art {

// The message of the FormatError `read` throws, or a note that it threw none.
template <typename Read>
std::string FormatErrorOf(Read read) {
  try {
    read();
  } catch (const FormatError& error) {
    return error.what();
  }
  return "(read without an error)";
}

// Art of the size in which every cell names its place: glyph and attribute
// run through all 256 values, so a writer that drops, shifts or masks any
// of them shows it.
inline Art EveryCellDifferent(std::size_t width, std::size_t height) {
  Art art = BlankArt(width, height);
  for (std::size_t i = 0; i < art.cells.size(); ++i)
    art.cells[i] = {static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i * 3 / 2)};
  return art;
}

// A font whose glyph n is n in every row, unlike any real one.
inline std::string CountingFont(std::size_t height) {
  std::string font;
  for (int glyph = 0; glyph < 256; ++glyph)
    font.append(height, static_cast<char>(glyph));
  return font;
}

inline std::string BigEndian(std::uint32_t value) {
  std::string out;
  for (const int shift : {24, 16, 8, 0})
    out += static_cast<char>((value >> shift) & 0xFF);
  return out;
}

}  // namespace glyphsmith::art
