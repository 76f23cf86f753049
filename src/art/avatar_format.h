#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "art/art.h"
#include "art/sauce_record.h"
#include "art/written_art.h"

namespace glyphsmith::art {

// Avatar level 0 (.avt): code page 437 text with the control codes
//   12 (^L): clear the screen, the cursor home, the attribute 3 (cyan on black);
//   25 (^Y) glyph n: the glyph n times;
//   22 (^V) and 1, attr: the attribute, blink off (bit 7 masked);
//   22 and 2: blink on;
//   22 and 3, 4, 5, 6: the cursor up, down, left, right, one cell;
//   22 and 7: clear to the end of the line in the attribute;
//   22 and 8, row, col: the cursor to (row, col), 1-based.
// CR, LF, backspace and tabs move the cursor; a glyph in the last column
// moves it on at once, as on DOS; the end-of-file byte 26 ends the art. The
// attribute starts at Avatar's default, 3.
inline constexpr std::uint8_t kAvatarDefaultAttribute = 3;

// The art as Avatar: ^L, then each row up to its last cell that is not a
// blank in 7 on 0, with ^V^A (and ^V^B for blink) where the attribute
// changes and ^Y for four or more glyphs alike, CR LF after a row that does
// not fill its width; then the end-of-file byte, its comments and a SAUCE
// record (Character, Avatar). The glyphs Avatar takes as controls are
// written as blanks, and bright backgrounds of iCE colours show blinking:
// each is a warning. Art wider than 65535 columns is refused (FormatError).
WrittenArt WriteAvatar(const Art& art);

// Reads Avatar as the file streams in: the bytes before its SAUCE record,
// fed in pieces of any size, read as they would be whole, into art as wide
// as `width`, else the record's, else 80, and as tall as what it draws.
// Codes of the later levels are skipped, counted in a warning. Memory is the
// cells and the few bytes of a code that a piece's end cut. Throws
// FormatError for a width of 0 and when the art grows past kMaxArtCells.
class AvatarReader {
 public:
  AvatarReader(const std::optional<FoundSauce>& sauce, std::optional<std::size_t> width);
  AvatarReader(const AvatarReader&) = delete;
  AvatarReader& operator=(const AvatarReader&) = delete;
  ~AvatarReader();

  void Feed(std::string_view bytes);
  // Whether the art ended (the end-of-file byte): nothing after it counts.
  bool ended() const;
  ReadArt Finish();

 private:
  class Screen;
  std::optional<FoundSauce> sauce_;
  std::unique_ptr<Screen> screen_;
  std::string held_;
};

// The art of a whole Avatar file, its SAUCE record included.
ReadArt ReadAvatar(std::string_view file, std::optional<std::size_t> width = std::nullopt);

}  // namespace glyphsmith::art
