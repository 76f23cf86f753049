#pragma once

#include <string>

#include "art/art.h"

namespace glyphsmith::art {

enum class TextColours { kSgr, kNone };

// The art as lines of terminal text: each row its glyphs in UTF-8 by the
// code page 437 table (the control codes in their graphic forms, 0 as a
// blank) up to its last cell that is not a blank (32 or 0) on background 0,
// and a line feed. With kSgr every change of attribute is one SGR that
// starts from a reset and sets foreground, background and blink, bright
// foregrounds as 90-97 (a colour, not a bold face); each row ends reset, so
// the text can be cut by lines or paged (less -R) and leaves no colour behind.
// With iCE colours a bright background is 100-107 and nothing blinks.
std::string TerminalText(const Art& art, TextColours colours);

}  // namespace glyphsmith::art
