#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "art/art.h"

namespace glyphsmith::art {

// The page a cursor draws on in the formats that are a stream of glyphs and
// codes (PCBoard, Avatar): as wide as the art, as tall as its lowest drawn row.
class CellGrid {
 public:
  explicit CellGrid(std::size_t width) : width_(width) {}

  std::size_t width() const { return width_; }
  // Throws FormatError when the row would take the art past kMaxArtCells.
  void Put(std::size_t row, std::size_t col, console::Cell cell);
  // Blanks from `col` to the row's end in `attr`, drawing the row.
  void ClearRowFrom(std::size_t row, std::size_t col, std::uint8_t attr);
  // Nothing drawn, as on a cleared screen.
  void Clear() { cells_.clear(); }
  Art TakeArt();

 private:
  void Reach(std::size_t row);

  std::size_t width_;
  std::vector<console::Cell> cells_;
};

// How many of the row's first cells a writer must hold: up to its last cell
// that is not a blank in 7 on 0, which is what a reader starts from.
std::size_t DrawnLength(const Art& art, std::size_t row);

// The cells a writer had to blank, named as (row,col) for the first few.
class BlankedCells {
 public:
  void Add(std::size_t row, std::size_t col);
  // Nothing when no cell was blanked; else `what` and the cells.
  void Warn(std::vector<std::string>& warnings, const std::string& what) const;

 private:
  std::string named_;
  std::size_t count_ = 0;
};

}  // namespace glyphsmith::art

namespace glyphsmith::art {

// The cell a format of fixed width holds at (row, col): the art's, or a blank
// past its width.
inline console::Cell CellOrBlank(const Art& art, std::size_t row, std::size_t col) {
  return col < art.width ? art.At(row, col) : kBlankCell;
}

// Says that a format of `width` columns cuts wider art.
void WarnWidthCut(const Art& art, std::size_t width, std::string_view format,
                  std::vector<std::string>& warnings);

}  // namespace glyphsmith::art
