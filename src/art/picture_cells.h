#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "art/art.h"
#include "art/picture_lines.h"
#include "art/written_art.h"
#include "console/cell.h"

namespace glyphsmith::art {

// A picture of the editor: the text window of 24 rows of 80 cells, its colours
// stored as the characters 100 + colour.
inline constexpr int kPictureRows = 24;
inline constexpr int kPictureCols = 80;
inline constexpr int kPictureCells = kPictureRows * kPictureCols;
inline constexpr int kPictureColourBase = 100;
static_assert(kPictureCells == kPictureLayerLength);

// The three layers of a picture as its file holds them.
struct PictureLayers {
  std::string glyphs;
  std::string foreCodes;
  std::string backCodes;
};

inline std::string PictureFileBytes(const PictureLayers& layers) {
  return PictureFileBytes(layers.glyphs, layers.foreCodes, layers.backCodes);
}

// A picture as the screen shows it: 24 rows of 80 cells, row-major, each a code
// page 437 byte and the PC attribute byte of console/cell.h (bits 0-3
// foreground, 4-6 background, 7 blink): the window a picture file holds of
// any art.
using PictureCells = std::array<console::Cell, static_cast<std::size_t>(kPictureCells)>;

inline PictureCells BlankPicture() {
  PictureCells cells;
  cells.fill(kBlankCell);
  return cells;
}

// 0-based offset of the 1-based (row, col).
constexpr std::size_t CellOffset(int row, int col) {
  return static_cast<std::size_t>((row - 1) * kPictureCols + (col - 1));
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

// The cells the layers show, as the editor would draw them. A layer shorter than 1920 leaves its
// part of the cells beyond its end as in kBlankCell (blank glyph, foreground 7, background 0);
// bytes past 1920 are not shown.
PictureCells CellsFromLayers(const PictureLayers& layers, LayerDefects* defects = nullptr);

// The three layers the editor would hold for the cells, 1920 bytes each.
PictureLayers LayersFromCells(const PictureCells& cells);

// A picture as art: 80 x 24, blink being blink.
Art ArtFromPicture(const PictureCells& cells);

// The 24 rows of the art from 0-based `firstRow` on, in its first 80
// columns, as a picture: narrower or shorter art is padded with blanks in 7
// on 0, what falls outside is cut, with one warning counting the rows and
// columns; with iCE colours a bright background is shown on its dark form,
// counted in a warning.
PictureCells PictureWindow(const Art& art, std::size_t firstRow,
                           std::vector<std::string>* warnings);

// The picture file of that window.
WrittenArt WritePicture(const Art& art, std::size_t firstRow = 0);

}  // namespace glyphsmith::art
