/*
 * Turns a page of cells into lines in two passes: the first measures each row up to its last
 * nonblank cell and finds the range of rows holding text, the second writes that range in the
 * requested form.
 */
#include "terminal/left_text.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "console/cp437.h"

namespace glyphsmith::terminal {

namespace {

// Code 0 and 255 show as blanks too.
bool BlankCell(std::uint8_t ch) {
  return ch == 0 || ch == 32 || ch == 255;
}

char AsciiOf(std::uint8_t ch) {
  if (ch >= 32 && ch < 127) return static_cast<char>(ch);
  return BlankCell(ch) ? ' ' : '?';
}

}  // namespace

std::string LeftText(const console::PageCells& cells, int cursorRow, LeftTextForm form) {
  const auto at = [&cells](int row, int col) {
    return cells[static_cast<std::size_t>(console::CellOffset(row, col))].ch;
  };
  int first = 0;
  // Staying at -1 means no row has held text yet, so first is set just once.
  int last = -1;
  std::array<int, console::kRows> widths{};
  for (int row = 1; row <= console::kRows; ++row) {
    int width = 0;
    for (int col = 1; col <= console::kCols; ++col) {
      if (!BlankCell(at(row, col))) width = col;
    }
    widths[static_cast<std::size_t>(row - 1)] = width;
    if (width > 0) {
      if (last < 0) first = row;
      last = row;
    }
  }
  if (last < 0) return {};
  // With text ending on row 3 and the cursor on row 6, last becomes 5 and two empty lines follow;
  // a higher cursor changes nothing.
  last = std::max(last, std::min(cursorRow - 1, console::kRows));
  std::string text;
  for (int row = first; row <= last; ++row) {
    for (int col = 1; col <= widths[static_cast<std::size_t>(row - 1)]; ++col) {
      const std::uint8_t ch = at(row, col);
      if (form.utf8) {
        text += console::GlyphUtf8(ch);
      } else {
        text += AsciiOf(ch);
      }
    }
    text += form.crlf ? "\r\n" : "\n";
  }
  return text;
}

}  // namespace glyphsmith::terminal
