#pragma once

#include "console/cell.h"
#include "console/console.h"
#include "editor/editor_state.h"

namespace glyphsmith {

inline constexpr int kCanvasRows = console::kWindowRows;  // the picture is the text window
inline constexpr int kCanvasCols = console::kCols;
inline constexpr int kCanvasCells = kCanvasRows * kCanvasCols;
inline constexpr int kColourCodeBase = 100;

// All cells blank, foreground 7, background 0.
void ResetCanvas(Canvas& canvas);
// 1-based cell number of (row, col): row * 80 + col - 80.
int CellIndex(int row, int col);
// The colours stored for cell index (1-based); Failure 5 beyond a layer's end.
int StoredForeground(const Canvas& canvas, int index);
int StoredBackground(const Canvas& canvas, int index);
// Records the cell as the screen shows it, with the colours it was written in.
void RecordCell(console::Console& console, Canvas& canvas, int row, int col, int foreground,
                int background);
// As RecordCell, but leaves the background code alone.
void RecordBlink(console::Console& console, Canvas& canvas, int row, int col, int foreground);
// Paints the whole canvas from the cursor (the caller puts it on (1, 1)).
void DrawCanvas(console::Console& console, const Canvas& canvas);

}  // namespace glyphsmith
