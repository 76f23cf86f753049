#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "art/art.h"
#include "art/written_art.h"

namespace glyphsmith::art {

// XBin: "XBIN", 26, the width and height (16-bit little-endian), the font
// height and the flags; then, as the flags say, a palette (16 x RGB, each
// 0-63), a font (font height bytes a character, 256 or 512 characters) and
// the cells, as .bin pairs or compressed.
inline constexpr std::size_t kXBinHeaderLength = 11;
inline constexpr std::size_t kXBinPaletteLength = 48;
inline constexpr std::uint8_t kXBinDefaultFontHeight = 16;

enum XBinFlag : std::uint8_t {
  kXBinPalette = 1,
  kXBinFont = 2,
  kXBinCompressed = 4,
  kXBinNonBlink = 8,  // attribute bit 7 selects a bright background (iCE colours)
  kXBin512Characters = 16,
};

// A compressed row is a sequence of runs, each a counter byte: its top two
// bits the kind, its low six bits the run's length less one. No run reaches
// past the end of its row.
enum class XBinRun : std::uint8_t {
  kPairs = 0,         // n character, attribute pairs
  kOneCharacter = 1,  // one character, then n attributes
  kOneAttribute = 2,  // one attribute, then n characters
  kOnePair = 3,       // one pair, for all n cells
};

struct XBinHeader {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint8_t fontHeight = kXBinDefaultFontHeight;
  std::uint8_t flags = 0;

  bool Has(XBinFlag flag) const { return (flags & flag) != 0; }
  // The bytes of the font that follows the header (and palette), 0 without one.
  std::size_t FontLength() const;
};

// The header, if the file starts with one.
std::optional<XBinHeader> ReadXBinHeader(std::string_view file);

// The art as uncompressed XBin: its size, its own palette and font if it has
// them, blink or iCE colours as it has them, its cells; then the end-of-file
// byte, its comments and a SAUCE record (XBin, width x height). Art of more
// than 65535 columns or rows is refused (FormatError).
WrittenArt WriteXBin(const Art& art);

// Reads a whole XBin file, every combination of flags, into art of its size
// with its palette and font. A SAUCE record after the cells is not read as
// cells. In 512-character mode attribute bit 3 chooses the second set, which
// art of 256 glyphs cannot hold: it is dropped with a warning. Throws
// FormatError, naming the offset, when the file has no header, ends early or
// has a run that crosses a row end.
ReadArt ReadXBin(std::string_view file);

}  // namespace glyphsmith::art
