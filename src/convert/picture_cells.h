#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/cell.h"
#include "editor/canvas.h"
#include "editor/editor_state.h"

namespace glyphsmith::convert {

// A picture as the screen shows it: 24 rows of 80 cells, row-major, each a code
// page 437 byte and the PC attribute byte of console/cell.h (bits 0-3
// foreground, 4-6 background, 7 blink). Every format is converted through it.
using PictureCells = std::array<console::Cell, static_cast<std::size_t>(kCanvasCells)>;

// What the editor holds in a cell no file has written: a blank in 7 on 0.
inline constexpr console::Cell kBlankCell{};

inline PictureCells BlankPicture() {
  PictureCells cells;
  cells.fill(kBlankCell);
  return cells;
}

// 0-based offset of the 1-based (row, col).
constexpr std::size_t CellOffset(int row, int col) {
  return static_cast<std::size_t>((row - 1) * kCanvasCols + (col - 1));
}

// "(row,col)" for a 0-based offset, as messages name cells.
std::string CellName(std::size_t offset);

// The editor's colour codes for an attribute: foreground 0-31 (16-31 for the
// blinking form of n - 16) and background 0-7.
int EditorForeground(std::uint8_t attr);
int EditorBackground(std::uint8_t attr);

// Where the layers of a canvas depart from the picture format, as
// CellsFromLayers found them.
struct LayerDefects {
  std::array<std::size_t, 3> lengths{};  // glyphs, foreground codes, background codes
  std::size_t foregroundsOutOfRange = 0;
  std::size_t backgroundsOutOfRange = 0;
  // 0-based offset of the first cell with either code out of range, if any.
  std::size_t firstOutOfRange = 0;
};

// The cells a canvas shows. A layer shorter than 1920 leaves its part of the
// cells beyond its end as in kBlankCell (blank glyph, foreground 7, background
// 0); bytes past 1920 are not shown.
PictureCells CellsFromLayers(const Canvas& canvas, LayerDefects* defects = nullptr);

// The three layers the editor would hold for the cells, 1920 bytes each.
Canvas LayersFromCells(const PictureCells& cells);

}  // namespace glyphsmith::convert
