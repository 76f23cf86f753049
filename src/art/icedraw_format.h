#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "art/art.h"
#include "art/written_art.h"

namespace glyphsmith::art {

// iCE Draw (.idf): byte 4 and "1.4", the window it was drawn in as x1, y1,
// x2, y2 (16-bit little-endian, 0-based, both ends included), the cells,
// then an 8 x 16 font of 256 glyphs and 16 six-bit RGB colours. The cells
// are character and attribute pairs in which glyph 1 (and a byte, 0) starts
// a run: a 16-bit count, then the one pair it repeats. Backgrounds are sixteen (iCE
// colours).
inline constexpr std::string_view kIceDrawMagic =
    "\x04"
    "1.4";
inline constexpr std::size_t kIceDrawHeaderLength = 12;
inline constexpr std::size_t kIceDrawTrailerLength = 256 * 16 + 48;
// Runs are kept within a byte's count, which every reader takes.
inline constexpr std::size_t kIceDrawLongestRun = 255;

// The art as iCE Draw: the window 0, 0 to its width and height less one, its
// cells with runs of four and more alike, its font (else `pcFont`, the PC's)
// and its palette (else the PC's), then the end-of-file byte, its comments
// and a SAUCE record. Blink and a font of another height are lost, each with
// a warning; art wider than 65535 columns is refused (FormatError).
WrittenArt WriteIceDraw(const Art& art, std::string_view pcFont);

// Reads a whole iCE Draw file into art as wide as its window with iCE
// colours, its font and its palette (unless it is the PC's). Its height is
// what the cells fill, a last row they do not fill ending in blanks. Throws
// FormatError when the file has no header, is shorter than its header and
// trailer, gives a window whose right edge is left of its left one, or asks
// for more than kMaxArtCells.
ReadArt ReadIceDraw(std::string_view file);

}  // namespace glyphsmith::art
