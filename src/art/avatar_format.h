#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "art/art.h"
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

// Reads a whole Avatar file into art as wide as `width`, else its SAUCE
// record's, else 80, and as tall as what it draws. Codes of the later levels
// are skipped, counted in a warning. Throws FormatError when the art grows
// past kMaxArtCells.
ReadArt ReadAvatar(std::string_view file, std::optional<std::size_t> width = std::nullopt);

}  // namespace glyphsmith::art
