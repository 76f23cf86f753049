#pragma once

#include <cstdint>

#include "console/cell.h"
#include "console/page_damage.h"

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
  // The frames of one text screen are numbered 1, 2, ... in the order they are
  // taken; 0 is a frame made by hand, whose damage means nothing.
  std::uint64_t serial = 0;
  // The cells that may differ from the frame numbered serial - 1. Only worth
  // anything to whoever showed exactly that frame last; anyone else compares
  // the whole page.
  PageDamage damage{};
};

}  // namespace glyphsmith::console
