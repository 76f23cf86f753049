/*
 * Converts a picture between its three stored layers (glyphs, foreground codes, background codes)
 * and one grid of character and attribute cells, and cuts such a grid out of larger art. Reading
 * runs from layers through CellsFromLayers to ArtFromPicture; writing runs from art through
 * PictureWindow and LayersFromCells to the file's bytes. Both directions meet in the fixed-size
 * PictureCells array, so nothing after that step has to check lengths. No state is kept between
 * calls.
 */
#include "art/picture_cells.h"

#include "art/darkened_backgrounds.h"

namespace glyphsmith::art {

namespace {

constexpr int kForegroundLimit = 32;  // the format's foregrounds are 0-31
constexpr int kBackgroundLimit = 8;   // and its backgrounds 0-7
constexpr int kBlinkFrom = 16;
constexpr std::uint8_t kBlinkBit = 128;

// A byte under 100 gives a negative number, which callers use to tell a bad code. The cast matters
// where char is signed: byte 130 must give 30, not a negative number. Past the layer's end
// `missing` is returned as it is.
int Colour(const std::string& layer, std::size_t offset, int missing) {
  if (offset >= layer.size()) return missing;
  return static_cast<unsigned char>(layer[offset]) - kPictureColourBase;
}

char Code(int colour) {
  return static_cast<char>(kPictureColourBase + colour);
}

}  // namespace

// Offset 81 gives "(2,2)" and offset 1919 gives "(24,80)".
std::string CellName(std::size_t offset) {
  const auto cols = static_cast<std::size_t>(kPictureCols);
  return "(" + std::to_string(offset / cols + 1) + "," + std::to_string(offset % cols + 1) + ")";
}

// Attribute 0x9E has foreground 14 with blink set, so this gives 30, while EditorBackground gives
// 1.
int EditorForeground(std::uint8_t attr) {
  return (attr & 15) + ((attr & kBlinkBit) != 0 ? kBlinkFrom : 0);
}

int EditorBackground(std::uint8_t attr) {
  return (attr >> 4) & 7;
}

// The loop runs over the 1920 cells, not over the layers, so layers of unequal length are each
// tested against their own end.
PictureCells CellsFromLayers(const PictureLayers& layers, LayerDefects* defects) {
  LayerDefects found;
  found.lengths = {layers.glyphs.size(), layers.foreCodes.size(), layers.backCodes.size()};
  bool anyOutOfRange = false;
  PictureCells cells = BlankPicture();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i < layers.glyphs.size()) cells[i].ch = static_cast<std::uint8_t>(layers.glyphs[i]);
    // The defaults 7 and 0 are in range, so a short layer shows up only in `lengths` and never in
    // the out-of-range counts.
    const int foreground = Colour(layers.foreCodes, i, 7);
    const int background = Colour(layers.backCodes, i, 0);
    const bool foreOut = foreground < 0 || foreground >= kForegroundLimit;
    const bool backOut = background < 0 || background >= kBackgroundLimit;
    if (foreOut) ++found.foregroundsOutOfRange;
    if (backOut) ++found.backgroundsOutOfRange;
    // A cell with both codes bad adds to both counts but sets the first offset once. The flag is
    // needed because 0 is itself a valid offset, so read `firstOutOfRange` only when a count is
    // above 0.
    if ((foreOut || backOut) && !anyOutOfRange) {
      anyOutOfRange = true;
      found.firstOutOfRange = i;
    }
    cells[i].attr = console::AttributeFor(foreground, background);
  }
  if (defects != nullptr) *defects = found;
  return cells;
}

PictureLayers LayersFromCells(const PictureCells& cells) {
  PictureLayers layers;
  layers.glyphs.reserve(cells.size());
  layers.foreCodes.reserve(cells.size());
  layers.backCodes.reserve(cells.size());
  for (const console::Cell& cell : cells) {
    layers.glyphs += static_cast<char>(cell.ch);
    layers.foreCodes += Code(EditorForeground(cell.attr));
    layers.backCodes += Code(EditorBackground(cell.attr));
  }
  return layers;
}

// Cells are row-major on both sides, so they copy straight over. Fields not set here keep the
// defaults of Art.
Art ArtFromPicture(const PictureCells& cells) {
  Art art;
  art.width = kPictureCols;
  art.height = kPictureRows;
  art.cells.assign(cells.begin(), cells.end());
  return art;
}

PictureCells PictureWindow(const Art& art, std::size_t firstRow,
                           std::vector<std::string>* warnings) {
  constexpr auto kRows = static_cast<std::size_t>(kPictureRows);
  constexpr auto kCols = static_cast<std::size_t>(kPictureCols);
  PictureCells cells = BlankPicture();
  std::size_t darkened = 0;
  // Art read in part holds its rows from art.firstRow on.
  const std::size_t whole =
      art.wholeHeight != 0 || art.firstRow != 0 ? art.wholeHeight : art.height;
  // Turns a row of the whole art into a row of the part held. With art.firstRow 90, art.height 30
  // and firstRow 100, `local` is 10 and 20 rows are shown, named "rows 101-120".
  const std::size_t local = firstRow - std::min(firstRow, art.firstRow);
  // A start at or past the held rows shows none; testing first keeps the unsigned subtraction from
  // wrapping.
  const std::size_t rowsShown = local < art.height ? std::min(kRows, art.height - local) : 0;
  const std::size_t colsShown = std::min(kCols, art.width);
  for (std::size_t row = 0; row < rowsShown; ++row) {
    for (std::size_t col = 0; col < colsShown; ++col) {
      console::Cell cell = art.At(local + row, col);
      // A picture's bit 7 is blink; with iCE colours it was the background's
      // intensity, which a picture cannot show.
      if (art.iceColours && (cell.attr & kBlinkBit) != 0) {
        // Attribute 0xC1, background 12, becomes 0x41, background 4; the foreground stays.
        cell.attr = static_cast<std::uint8_t>(cell.attr & ~kBlinkBit);
        ++darkened;
      }
      cells[row * kCols + col] = cell;
    }
  }
  if (warnings != nullptr) {
    // Counted against the whole art, so rows above the window and rows not held count as cut too.
    const std::size_t rowsCut = whole - std::min(whole, rowsShown);
    const std::size_t colsCut = art.width - colsShown;
    if (rowsCut > 0 || colsCut > 0) {
      std::string shown = rowsShown == 0 ? "no rows"
                                         : "rows " + std::to_string(firstRow + 1) + "-" +
                                               std::to_string(firstRow + rowsShown);
      warnings->push_back("a picture holds 80 x 24 cells: " + shown + " and columns 1-" +
                          std::to_string(colsShown) + " of the " + std::to_string(art.width) +
                          " x " + std::to_string(whole) + " art are kept, " +
                          Counted(rowsCut, "row", "rows") + " and " +
                          Counted(colsCut, "column", "columns") + " cut");
    }
    if (darkened > 0) {
      warnings->push_back(DarkenedBackgroundsWarning(darkened, "a picture has backgrounds 0-7"));
    }
  }
  return cells;
}

WrittenArt WritePicture(const Art& art, std::size_t firstRow) {
  WrittenArt file;
  file.bytes = PictureFileBytes(LayersFromCells(PictureWindow(art, firstRow, &file.warnings)));
  return file;
}

}  // namespace glyphsmith::art
