#pragma once

#include "console/cell.h"

namespace glyphsmith::console {

// What the terminal is asked to show: the visual page and its cursor. The
// cells pointer stays valid only until the console changes again.
struct Frame {
  const PageCells* cells = nullptr;
  int cursorRow = 1;  // 1-25, where the cursor is seen
  int cursorCol = 1;  // 1-80: a cursor past the end of a row is seen on column 80
  bool cursorVisible = false;
  int shapeStart = 7;  // scan lines 0-31, as the program asked for them
  int shapeStop = 8;
  int bells = 0;  // bells rung since the previous frame
};

}  // namespace glyphsmith::console
