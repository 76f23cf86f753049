#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "art/art.h"
#include "art/written_art.h"

namespace glyphsmith::art {

// PCBoard (.pcb): code page 437 text whose colours are "@X" and two hex
// digits, the attribute byte (background and blink, then foreground), and
// in which "@CLS@" clears the screen. The bulletin board's other "@" codes
// (such as "@USER@") are text, shown as they stand. CR, LF and tabs move the
// cursor; a glyph in the last column moves it on at once, as on DOS; the
// end-of-file byte 26 ends the art. Colours start 7 on 0.
// The art as PCBoard text: "@CLS@", then each row up to its last cell that
// is not a blank in 7 on 0 with "@X" where the attribute changes, CR LF
// after a row that does not fill its width; then the end-of-file byte, its
// comments and a SAUCE record (Character, PCBoard). Glyphs PCBoard takes as
// controls (9, 10, 13, 26) and an "@" that would start a code are written as
// blanks, and bright backgrounds of iCE colours show blinking: each is a
// warning. Art wider than 65535 columns is refused (FormatError).
WrittenArt WritePcBoard(const Art& art);

// Reads a whole PCBoard file into art as wide as `width`, else its SAUCE
// record's, else 80, and as tall as what it draws. Throws FormatError when
// the art grows past kMaxArtCells.
ReadArt ReadPcBoard(std::string_view file, std::optional<std::size_t> width = std::nullopt);

}  // namespace glyphsmith::art
