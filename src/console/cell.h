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

// The colours SetColors takes: foregrounds 0-31 (16-31 the blinking forms of
// 0-15) and backgrounds 0-15, of which the screen shows background mod 8.
inline constexpr int kMaxForeground = 31;
inline constexpr int kMaxBackground = 15;

constexpr bool ColoursInRange(int foreground, int background) {
  return foreground >= 0 && foreground <= kMaxForeground && background >= 0 &&
         background <= kMaxBackground;
}

// The attribute a cell written in these colours gets: 16 x (background mod 8)
// + (foreground mod 16), plus 128 for a foreground of 16 and above. Remainders
// are taken as non-negative, so a colour from a malformed picture file, which
// the screen never takes, still names the attribute it would show.
constexpr std::uint8_t AttributeFor(int foreground, int background) {
  const auto mod = [](int value, int modulus) { return ((value % modulus) + modulus) % modulus; };
  const int blink = foreground >= 16 ? 128 : 0;
  return static_cast<std::uint8_t>(blink + 16 * mod(background, 8) + mod(foreground, 16));
}

constexpr int CellOffset(int row, int col) {
  return (row - 1) * kCols + (col - 1);
}

inline PageCells BlankPage(std::uint8_t attr = 7) {
  PageCells page;
  page.fill(Cell{32, attr});
  return page;
}

}  // namespace glyphsmith::console
