#include "editor/canvas.h"

#include <cstddef>
#include <new>
#include <string>
#include <string_view>

#include "errors/failure.h"
#include "errors/step.h"

namespace glyphsmith {

namespace {

// A layer's byte for cell `index` (1-based). Only a layer loaded from a
// malformed picture file can be shorter than 1920, so the check is the only
// guard between a bad file and the canvas.
std::size_t LayerOffset(const std::string& layer, int index) {
  if (index < 1 || static_cast<std::size_t>(index) > layer.size()) {
    Fail(FailureCode::kIllegalFunctionCall);
  }
  return static_cast<std::size_t>(index - 1);
}

int StoredColour(const std::string& layer, int index) {
  return static_cast<unsigned char>(layer[LayerOffset(layer, index)]) - kColourCodeBase;
}

// Colours are stored as the byte 100 + colour. A colour taken from a malformed
// layer lies in -100..155, so the sum always fits one byte again.
char ColourCode(int colour) {
  return static_cast<char>(static_cast<unsigned char>(kColourCodeBase + colour));
}

void ReplaceCell(std::string& layer, int index, char value) {
  layer[LayerOffset(layer, index)] = value;
}

// The glyph of cell `index`, or the empty text beyond the end of `glyphs`:
// reading a missing glyph is not a failure, the cell is simply not painted.
std::string_view GlyphText(const std::string& glyphs, int index) {
  const auto offset = static_cast<std::size_t>(index - 1);
  if (offset >= glyphs.size()) return {};
  return std::string_view(glyphs).substr(offset, 1);
}

}  // namespace

void ResetCanvas(Canvas& canvas) {
  constexpr auto kCells = static_cast<std::size_t>(kCanvasCells);
  try {
    canvas.glyphs.assign(kCells, ' ');
    canvas.foreCodes.assign(kCells, ColourCode(7));
    canvas.backCodes.assign(kCells, ColourCode(0));
  } catch (const std::bad_alloc&) {
    // The layers are texts: running out here is out of string space, not 7.
    Fail(FailureCode::kOutOfStringSpace);
  }
}

int CellIndex(int row, int col) {
  return row * kCanvasCols + col - kCanvasCols;
}

int StoredForeground(const Canvas& canvas, int index) {
  return StoredColour(canvas.foreCodes, index);
}

int StoredBackground(const Canvas& canvas, int index) {
  return StoredColour(canvas.backCodes, index);
}

// Each replacement is checked just before it is made, so a failure on a short
// layer leaves the replacements before it in place.
void RecordCell(console::Console& console, Canvas& canvas, int row, int col, int foreground,
                int background) {
  const int i = CellIndex(row, col);
  ReplaceCell(canvas.glyphs, i, static_cast<char>(console.CellChar(row, col)));
  ReplaceCell(canvas.foreCodes, i, ColourCode(foreground));
  ReplaceCell(canvas.backCodes, i, ColourCode(background));
}

void RecordBlink(console::Console& console, Canvas& canvas, int row, int col, int foreground) {
  const int i = CellIndex(row, col);
  ReplaceCell(canvas.glyphs, i, static_cast<char>(console.CellChar(row, col)));
  ReplaceCell(canvas.foreCodes, i, ColourCode(foreground));
}

// Setting the colours and writing the glyph are separate steps of each pass: a
// cell whose colours cannot be set (short layer, out-of-range code) reports
// the failure and its glyph is still written, in the colours left current.
void DrawCanvas(console::Console& console, const Canvas& canvas) {
  for (int i = 1; i <= kCanvasCells; ++i) {
    RunStep([&] { console.SetColors(StoredForeground(canvas, i), StoredBackground(canvas, i)); });
    RunStep([&] { console.PutText(GlyphText(canvas.glyphs, i)); });
  }
}

}  // namespace glyphsmith
