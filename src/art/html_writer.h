#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "art/picture_cells.h"

namespace glyphsmith::art {

// The PC's sixteen colours as 0xRRGGBB, in its order (blue is 1).
inline constexpr std::array<std::uint32_t, 16> kPcPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The picture as one self-contained HTML5 page: nothing is fetched. The cells
// are its text, each glyph in UTF-8 by the code page 437 table (as "show"
// prints them), so selecting and copying the picture gives its characters,
// rows ending in line feeds. Every cell is a box one character wide and one
// line high, which keeps the grid even where a glyph comes from a font of
// another width. Blinking cells hide their glyph every other half second
// with a CSS animation, which a reader who asks for reduced motion does not
// get. `title` is UTF-8 and is escaped.
std::string WriteHtml(const PictureCells& cells, std::string_view title);

}  // namespace glyphsmith::art
