#pragma once

#include "editor/editor.h"

namespace glyphsmith {

// F2 and F3: pick the pen's foreground (0-15) or background (0-7) colour.
void ChooseForeground(Editor& editor);
void ChooseBackground(Editor& editor);

}  // namespace glyphsmith
