/*
 * Grows a page of cells under a drawing cursor, and helps writers trim rows and report what they
 * changed. Drawing goes through Reach, which checks the size before it allocates and adds whole
 * rows only, so the height can be worked out from the number of cells when the art is taken.
 */
#include "art/cell_grid.h"

namespace glyphsmith::art {

namespace {
constexpr std::size_t kCellsNamed = 20;
}  // namespace

// Rows skipped on the way down are added as blanks: at 80 columns with 160 cells, row 1 is already
// there and row 4 grows the page to 400.
void CellGrid::Reach(std::size_t row) {
  if (row * width_ < cells_.size()) return;
  CheckArtSize(width_, row + 1);
  cells_.resize((row + 1) * width_, kBlankCell);
}

// The column is not checked here, so the caller must keep it below the width.
void CellGrid::Put(std::size_t row, std::size_t col, console::Cell cell) {
  Reach(row);
  cells_[row * width_ + col] = cell;
}

void CellGrid::ClearRowFrom(std::size_t row, std::size_t col, std::uint8_t attr) {
  Reach(row);
  for (std::size_t c = col; c < width_; ++c)
    cells_[row * width_ + c] = {' ', attr};
}

Art CellGrid::TakeArt() {
  Art art;
  art.width = width_;
  art.height = width_ == 0 ? 0 : cells_.size() / width_;
  art.cells = std::move(cells_);
  // A moved-from vector has no promised contents; clearing it leaves an empty page.
  cells_.clear();
  return art;
}

std::size_t DrawnLength(const Art& art, std::size_t row) {
  std::size_t length = art.width;
  while (length > 0 && art.At(row, length - 1) == kBlankCell)
    --length;
  return length;
}

void BlankedCells::Add(std::size_t row, std::size_t col) {
  // Counting goes on after the naming stops: 25 cells give 20 names "and 5 more".
  if (++count_ > kCellsNamed) return;
  if (!named_.empty()) named_ += ' ';
  named_ += "(" + std::to_string(row + 1) + "," + std::to_string(col + 1) + ")";
}

void BlankedCells::Warn(std::vector<std::string>& warnings, const std::string& what) const {
  if (count_ == 0) return;
  std::string text = what + " at " + named_;
  if (count_ > kCellsNamed) text += " and " + std::to_string(count_ - kCellsNamed) + " more";
  warnings.push_back(text);
}

}  // namespace glyphsmith::art

namespace glyphsmith::art {

void WarnWidthCut(const Art& art, std::size_t width, std::string_view format,
                  std::vector<std::string>& warnings) {
  if (art.width <= width) return;
  warnings.push_back(std::string(format) + " is " + std::to_string(width) +
                     " columns wide: columns " + std::to_string(width + 1) + " to " +
                     std::to_string(art.width) + " are cut");
}

}  // namespace glyphsmith::art
