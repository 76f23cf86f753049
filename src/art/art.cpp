/*
 * Makes blank art within the cell limit and words counts for warnings.
 */
#include "art/art.h"

#include "art/format_error.h"

namespace glyphsmith::art {

void CheckArtSize(std::size_t width, std::size_t height) {
  // Dividing the limit cannot overflow as width * height could: 80 columns allow 200,000 rows, and
  // a width of zero passes with any height.
  if (width != 0 && height > kMaxArtCells / width) {
    throw FormatError("the art is " + std::to_string(width) + " x " + std::to_string(height) +
                      " cells, more than the 16 million that are read");
  }
}

Art BlankArt(std::size_t width, std::size_t height) {
  CheckArtSize(width, height);
  Art art;
  art.width = width;
  art.height = height;
  art.cells.assign(width * height, kBlankCell);
  return art;
}

std::string Counted(std::size_t count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace glyphsmith::art
