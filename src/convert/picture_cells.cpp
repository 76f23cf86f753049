/*
 * Converts both ways between the editor's three code layers and cells holding PC attribute bytes.
 * Reading layers tolerates short ones and codes out of range: they are tallied for the caller
 * while a full picture is still produced. Writing layers gives one byte per cell in each.
 */
#include "convert/picture_cells.h"

#include "files/picture_file.h"

namespace glyphsmith::convert {

namespace {

constexpr int kForegroundLimit = 32;  // the format's foregrounds are 0-31
constexpr int kBackgroundLimit = 8;   // and its backgrounds 0-7
constexpr int kBlinkFrom = 16;
constexpr std::uint8_t kBlinkBit = 128;

// A byte below the base comes out negative, which the caller counts as out of range. A cell past
// the layer's end gets `missing`, which is in range and so is not counted.
int Colour(const std::string& layer, std::size_t offset, int missing) {
  if (offset >= layer.size()) return missing;
  return static_cast<unsigned char>(layer[offset]) - kColourCodeBase;
}

char Code(int colour) {
  return static_cast<char>(kColourCodeBase + colour);
}

}  // namespace

// Offset 81 gives (2,2): one full row of 80, then the second column.
std::string CellName(std::size_t offset) {
  const auto cols = static_cast<std::size_t>(kCanvasCols);
  return "(" + std::to_string(offset / cols + 1) + "," + std::to_string(offset % cols + 1) + ")";
}

// Attribute 0x9E has low bits 14 and the blink bit, giving foreground 30; its background is 1.
int EditorForeground(std::uint8_t attr) {
  return (attr & 15) + ((attr & kBlinkBit) != 0 ? kBlinkFrom : 0);
}

int EditorBackground(std::uint8_t attr) {
  return (attr >> 4) & 7;
}

PictureCells CellsFromLayers(const Canvas& canvas, LayerDefects* defects) {
  LayerDefects found;
  found.lengths = {canvas.glyphs.size(), canvas.foreCodes.size(), canvas.backCodes.size()};
  bool anyOutOfRange = false;
  PictureCells cells = BlankPicture();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i < canvas.glyphs.size()) cells[i].ch = static_cast<std::uint8_t>(canvas.glyphs[i]);
    const int foreground = Colour(canvas.foreCodes, i, 7);
    const int background = Colour(canvas.backCodes, i, 0);
    const bool foreOut = foreground < 0 || foreground >= kForegroundLimit;
    const bool backOut = background < 0 || background >= kBackgroundLimit;
    if (foreOut) ++found.foregroundsOutOfRange;
    if (backOut) ++found.backgroundsOutOfRange;
    // The flag is needed because offset 0 is itself a valid first cell. A cell with both codes out
    // adds to both counts.
    if ((foreOut || backOut) && !anyOutOfRange) {
      anyOutOfRange = true;
      found.firstOutOfRange = i;
    }
    cells[i].attr = console::AttributeFor(foreground, background);
  }
  if (defects != nullptr) *defects = found;
  return cells;
}

Canvas LayersFromCells(const PictureCells& cells) {
  Canvas canvas;
  canvas.glyphs.reserve(cells.size());
  canvas.foreCodes.reserve(cells.size());
  canvas.backCodes.reserve(cells.size());
  for (const console::Cell& cell : cells) {
    canvas.glyphs += static_cast<char>(cell.ch);
    canvas.foreCodes += Code(EditorForeground(cell.attr));
    canvas.backCodes += Code(EditorBackground(cell.attr));
  }
  return canvas;
}

}  // namespace glyphsmith::convert
