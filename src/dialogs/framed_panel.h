#pragma once

#include "console/console.h"

namespace glyphsmith {

// The frame styles DrawPanel knows.
inline constexpr int kBlankEdge = 0;
inline constexpr int kSingleLine = 1;
inline constexpr int kDoubleLine = 2;

// A framed, filled rectangle in the current colours: style 0 blank edge,
// 1 single line, 2 double line; other styles write nothing. The cursor ends
// where it was. Never scrolls, also on rows 24 and 25.
void DrawPanel(console::Console& console, int top, int left, int bottom, int right, int style);

}  // namespace glyphsmith
