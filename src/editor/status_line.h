#pragma once

#include <string_view>

#include "console/console.h"
#include "editor/editor_state.h"

namespace glyphsmith {

// The 80 characters written across row 25.
extern const std::string_view statusTitle;

// Each of these ends with the pen colours current and the cursor on row 25
// just after what it wrote; the caller moves the cursor away.
void DrawStatusLine(console::Console& console, const PenState& pen);
void ShowSwatch(console::Console& console, const PenState& pen);
void ShowBrushMark(console::Console& console, const PenState& pen);
void ShowTypingMark(console::Console& console, const PenState& pen);

}  // namespace glyphsmith
