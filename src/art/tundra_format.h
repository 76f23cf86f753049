#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "art/art.h"
#include "art/written_art.h"

namespace glyphsmith::art {

// TundraDraw (.tnd): byte 24 and "TUNDRA24", then a stream, 80 columns wide,
// of glyphs and commands, numbers in big-endian order:
//   1, row, column (four bytes each, 0-based): the cursor moves there;
//   2, glyph, colour (four bytes, 0RGB): the foreground, then the glyph;
//   4, glyph, colour: the background, then the glyph;
//   6, glyph, foreground, background: both, then the glyph.
// Any other byte is a glyph in the colours set. A glyph that is one of the
// commands' codes draws nothing. Colours start black on black.
inline constexpr std::string_view kTundraMagic = "\x18TUNDRA24";
inline constexpr std::size_t kTundraWidth = 80;

enum TundraCommand : std::uint8_t {
  kTundraPosition = 1,
  kTundraForeground = 2,
  kTundraBackground = 4,
  kTundraBoth = 6,
};

// True for the glyphs TundraDraw cannot hold: its commands' codes.
bool IsTundraCommand(std::uint8_t glyph);

// The art as TundraDraw: every cell of its first 80 columns (narrower art
// padded with blanks), each colour the RGB of the art's palette (else the
// PC's) exactly, then the end-of-file byte, its comments and a SAUCE record
// (Character, TundraDraw). Cut columns, blink and the glyphs of the command
// codes (written as blanks) are warnings.
WrittenArt WriteTundra(const Art& art);

// Reads a whole TundraDraw file into art 80 columns wide with iCE colours,
// every colour the nearest of the PC's sixteen by the redmean distance; the
// cells whose colours are not exactly a PC colour are counted in a warning,
// and so are glyphs a position puts past the last column, which are cut.
// Throws FormatError when the file has no header, ends inside a command or
// draws past kMaxArtCells.
ReadArt ReadTundra(std::string_view file);

}  // namespace glyphsmith::art
