#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "art/picture_cells.h"
#include "art/sauce_record.h"

namespace glyphsmith::art {

struct AnsiArtFile {
  std::string bytes;
  // 0-based offsets of cells whose glyph ANSI readers take as a control
  // (7-10, 12, 13, 26, 27) and which hold a blank in the file instead.
  std::vector<std::size_t> blankedCells;
};

// True for the glyphs an ANSI-art file cannot hold.
bool IsAnsiControl(std::uint8_t glyph);

// The picture as a classic ANSI-art file for an 80-column screen: code page
// 437 bytes, SGR colours (30-37 and 40-47, 1 for a bright foreground, 5 for
// blink), then the end-of-file byte and a SAUCE record (Character, ANSi, 80 x
// 24, no flags: blink is blink, and letter spacing and aspect are left to the
// viewer; font "IBM VGA").
//
// The layout reads the same on a viewer that wraps at once after column 80
// (as the archives' renderer does) and on one that defers the wrap until the
// next glyph (a terminal), so that neither sees an extra line:
// - a row ends after its last cell that is not a blank in 7 on 0 (the cells a
//   reader starts from), with a reset if needed and CR LF;
// - a row that fills all 80 columns has no line end: both kinds of viewer put
//   the next glyph on the next row, and a CR LF there would mean one line to
//   one and two to the other;
// - so a row after a full one always starts with a glyph, a blank if it is
//   empty;
// - the last row ends like any other, with CR LF even when full, which
//   leaves a terminal's prompt below the art and draws nothing in a viewer.
// Every SGR starts from a reset, as old viewers know no way back from bold or
// blink but 0.
AnsiArtFile WriteAnsiArt(const PictureCells& cells, const SauceCredits& credits);

}  // namespace glyphsmith::art
