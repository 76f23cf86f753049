#pragma once

#include "editor/editor.h"

namespace glyphsmith {

// F4: pick the custom brush from a grid of the character set.
void ChooseBrush(Editor& editor);

}  // namespace glyphsmith
