#pragma once

#include <array>
#include <cstdint>

namespace glyphsmith::console {

// Screen coordinates are 1-based, row before column. Rows 1-24 form the text
// window in which line breaks scroll; row 25 is outside it and never scrolls.
inline constexpr int kRows = 25;
inline constexpr int kCols = 80;
inline constexpr int kWindowRows = 24;
inline constexpr int kPageCount = 4;
inline constexpr int kCellCount = kRows * kCols;

// One character cell: a code page 437 byte and an attribute byte laid out as
// bits 0-3 foreground, bits 4-6 background, bit 7 blink.
struct Cell {
  std::uint8_t ch = 32;
  std::uint8_t attr = 7;
  friend bool operator==(const Cell&, const Cell&) = default;
};

using PageCells = std::array<Cell, kCellCount>;

constexpr int CellOffset(int row, int col) {
  return (row - 1) * kCols + (col - 1);
}

inline PageCells BlankPage(std::uint8_t attr = 7) {
  PageCells page;
  page.fill(Cell{32, attr});
  return page;
}

}  // namespace glyphsmith::console
