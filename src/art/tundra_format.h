#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "art/art.h"
#include "art/cell_grid.h"
#include "art/sauce_record.h"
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

// Reads TundraDraw as the file streams in: the bytes before its SAUCE
// record, fed in pieces of any size, read as they would be whole. The file
// is read into art 80 columns wide with iCE colours, every colour the
// nearest of the PC's sixteen by the redmean distance; the cells whose
// colours are not exactly a PC colour are counted in a warning, and so are
// glyphs a position puts past the last column, which are cut. With a record,
// an end-of-file byte last before it is not art. Memory is the cells and the
// few bytes of a command that a piece's end cut. Throws FormatError when the
// file has no header, ends inside a command or draws past kMaxArtCells.
class TundraReader {
 public:
  explicit TundraReader(const std::optional<FoundSauce>& sauce);

  void Feed(std::string_view bytes);
  ReadArt Finish();

 private:
  // A colour of the file as one of the PC's, and whether it was one exactly.
  struct MatchedColour {
    int pc = 0;
    bool exact = true;
  };
  static MatchedColour Matched(std::uint32_t rgb);

  // Reads what it can of `bytes`, which start at offset_, and returns how
  // many it took; short of `last`, a command they end inside waits for more.
  std::size_t Read(std::string_view bytes, bool last);

  std::optional<FoundSauce> sauce_;
  CellGrid grid_{kTundraWidth};
  // What a piece's end left unread, and the file offset of what comes next.
  std::string held_;
  std::uint64_t offset_ = 0;
  bool headerRead_ = false;
  std::size_t row_ = 0;
  std::size_t col_ = 0;
  MatchedColour fore_;
  MatchedColour back_;
  std::size_t inexact_ = 0;
  std::size_t cut_ = 0;
};

// The art of a whole TundraDraw file, its SAUCE record included.
ReadArt ReadTundra(std::string_view file);

}  // namespace glyphsmith::art
