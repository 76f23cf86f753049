/*
 * Fills a picture of fixed size from art of any size and reports what did not fit. The art's size
 * and iCE flag have to be set before its pairs are placed, and the warnings asked for last, since
 * placing a pair may raise the count of darkened cells that they report.
 */
#include "art/binary_art.h"

#include "art/darkened_backgrounds.h"

namespace glyphsmith::art {

namespace {

constexpr std::uint8_t kBrightBackground = 0x80;
constexpr auto kCols = static_cast<std::size_t>(kPictureCols);
constexpr auto kRows = static_cast<std::size_t>(kPictureRows);

// "column 81" or "columns 81-132".
std::string Span(std::string_view what, std::size_t first, std::size_t last) {
  std::string text(what);
  if (first == last) return text + " " + std::to_string(first);
  return text + "s " + std::to_string(first) + "-" + std::to_string(last);
}

}  // namespace

void PlacePair(BinaryArt& art, std::size_t row, std::size_t col, std::uint8_t ch,
               std::uint8_t attr) {
  // Cells outside the picture leave before the count below, so the warning covers only cells that
  // are shown.
  if (row >= kRows || col >= kCols) return;
  if (art.iceColours && (attr & kBrightBackground) != 0) {
    // Only bit 7 goes: 0x9F becomes 0x1F. Without iCE colours the bit means blink and is kept.
    attr = static_cast<std::uint8_t>(attr & ~kBrightBackground);
    ++art.darkenedBackgrounds;
  }
  art.cells[row * kCols + col] = {ch, attr};
}

std::vector<std::string> BinaryArtWarnings(const BinaryArt& art) {
  std::vector<std::string> warnings;
  const std::string wide = "the art is " + std::to_string(art.width) + " columns wide: ";
  // Columns are named from 1: a width of 132 gives "columns 81-132 cut", 79 gives "column 80 left
  // blank", and 80 gives no warning.
  if (art.width > kCols) {
    warnings.push_back(wide + Span("column", kCols + 1, art.width) + " cut");
  } else if (art.width < kCols) {
    warnings.push_back(wide + Span("column", art.width + 1, kCols) + " left blank");
  }
  const std::string tall =
      "the art has " + std::to_string(art.height) + (art.height == 1 ? " row: " : " rows: ");
  if (art.height > kRows) {
    warnings.push_back(tall + Span("row", kRows + 1, art.height) + " cut");
  } else if (art.height < kRows) {
    warnings.push_back(tall + Span("row", art.height + 1, kRows) + " left blank");
  }
  if (art.darkenedBackgrounds > 0) {
    warnings.push_back(DarkenedBackgroundsWarning(art.darkenedBackgrounds));
  }
  return warnings;
}

}  // namespace glyphsmith::art
