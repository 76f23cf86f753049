#pragma once

#include "art/art.h"
#include "art/written_art.h"

namespace glyphsmith::art {

enum class TextEncoding { kUtf8, kCp437 };

// The art's glyphs as plain text, a line a row up to its last glyph that is
// not a blank (32 or 0): as UTF-8 with LF line ends, the control codes in
// their graphic forms, as "show --color=never" prints; or as DOS text, code
// page 437 with CR LF line ends laid out as WriteAnsiArt lays them, then the
// end-of-file byte, its comments and a SAUCE record (Character, ASCII). A
// warning counts the cells whose colours are lost, and in DOS text the
// glyphs a reader takes as controls, which are written as blanks.
WrittenArt WritePlainText(const Art& art, TextEncoding encoding);

}  // namespace glyphsmith::art
