#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "art/art.h"

namespace glyphsmith::art {

// The art as one self-contained HTML5 page: nothing is fetched. The cells
// are its text, each glyph in UTF-8 by the code page 437 table (as "show"
// prints them), so selecting and copying the art gives its characters, rows
// ending in line feeds, in the art's own palette if it has one. Every cell
// whose glyph is not ASCII is a box one character wide and one line high,
// which keeps the grid even where a glyph comes from a font of another
// width; a run of ASCII glyphs in one attribute shares one element, as
// wide as its cells in the monospace font. Blinking cells hide their glyph
// every other half second with a CSS animation, which a reader who asks for
// reduced motion does not get; with iCE colours bit 7 is a bright background
// and nothing blinks. `title` is UTF-8 and is escaped.
std::string WriteHtml(const Art& art, std::string_view title);

}  // namespace glyphsmith::art
