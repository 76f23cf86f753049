#pragma once

#include "editor/editor.h"

namespace glyphsmith {

// Puts the screen found at start-up back and ends the program (status 0).
[[noreturn]] void ExitEditor(Editor& editor);

}  // namespace glyphsmith
