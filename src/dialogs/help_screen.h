#pragma once

#include "editor/editor.h"

namespace glyphsmith {

// F1: the help panel; the key that closes it stays queued for the main loop.
void ShowHelp(Editor& editor);

}  // namespace glyphsmith
