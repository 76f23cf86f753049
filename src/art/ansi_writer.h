#pragma once

#include <cstdint>

#include "art/art.h"
#include "art/written_art.h"

namespace glyphsmith::art {

// True for the glyphs an ANSI-art file cannot hold.
bool IsAnsiControl(std::uint8_t glyph);

// The art as a classic ANSI-art file: code page 437 bytes, SGR colours (30-37
// and 40-47, 1 for a bright foreground, 5 for blink or, with iCE colours, a
// bright background), then the end-of-file byte, the art's SAUCE comments and
// a SAUCE record (Character, ANSi, its width x height (0 for a height past
// 65535), iCE flag and letter
// spacing as the art has them; font "IBM VGA" unless it names another).
//
// The layout reads the same on a viewer that wraps at once after the last
// column (DOS and the scene's renderer) and on one that defers the wrap until
// the next glyph (a terminal), so that neither sees an extra line:
// - a row ends after its last cell that is not a blank in 7 on 0 (the cells a
//   reader starts from), with a reset if needed and CR LF;
// - a row that fills all its columns has no line end: both kinds of viewer put
//   the next glyph on the next row, and a CR LF there would mean one line to
//   one and two to the other;
// - so a row after a full one always starts with a glyph, a blank if it is
//   empty, and so does the last row, which keeps the art's height;
// - the last row ends like any other, with CR LF even when full, which
//   leaves a terminal's prompt below the art and draws nothing in a viewer.
// Every SGR starts from a reset, as old viewers know no way back from bold or
// blink but 0. The glyphs that readers take as controls (IsAnsiControl) are
// written as blanks, named in a warning.
WrittenArt WriteAnsiArt(const Art& art);

}  // namespace glyphsmith::art
