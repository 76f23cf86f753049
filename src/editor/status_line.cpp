#include "editor/status_line.h"

#include <cstdint>
#include <string>

#include "console/cell.h"
#include "errors/step.h"

namespace glyphsmith {

namespace {

constexpr std::string_view kTitle =
    "Glyphsmith v1.0"
    "                                     "  // columns 16-52; the marks use 40-42
    "Press F1 for help, Esc exits";
static_assert(kTitle.size() == 80, "the title fills row 25 exactly");

// The title and the typing and brush marks are yellow on blue.
constexpr int kTitleForeground = 14;
constexpr int kTitleBackground = 1;

constexpr int kStatusRow = console::kRows;
constexpr int kTypingMarkCol = 40;
constexpr int kSwatchCol = 41;
constexpr int kBrushMarkCol = 42;

// Upper half block: its top shows the foreground, its bottom the background.
constexpr std::uint8_t kSwatchGlyph = 223;

void RestorePenColours(console::Console& console, const PenState& pen) {
  console.SetColors(pen.foreground, pen.background);
}

}  // namespace

const std::string_view statusTitle = kTitle;

// The title leaves the cursor past the end of row 25; the moves that follow
// end that pending wrap before it could scroll the picture.
void DrawStatusLine(console::Console& console, const PenState& pen) {
  // 1.
  RunStep([&] {
    console.SetColors(kTitleForeground, kTitleBackground);
    console.MoveCursor(kStatusRow, 1);
    console.PutText(statusTitle);
  });
  // 2. Still in the title colours.
  RunStep([&] {
    console.MoveCursor(kStatusRow, kBrushMarkCol);
    console.PutChar(pen.brush);
  });
  // 3.
  RunStep([&] {
    RestorePenColours(console, pen);
    console.MoveCursor(kStatusRow, kSwatchCol);
    console.PutChar(kSwatchGlyph);
  });
}

void ShowSwatch(console::Console& console, const PenState& pen) {
  RestorePenColours(console, pen);
  console.MoveCursor(kStatusRow, kSwatchCol);
  console.PutChar(kSwatchGlyph);
}

void ShowBrushMark(console::Console& console, const PenState& pen) {
  console.SetColors(kTitleForeground, kTitleBackground);
  console.MoveCursor(kStatusRow, kBrushMarkCol);
  console.PutChar(pen.brush);
  RestorePenColours(console, pen);
}

void ShowTypingMark(console::Console& console, const PenState& pen) {
  console.SetColors(kTitleForeground, kTitleBackground);
  console.MoveCursor(kStatusRow, kTypingMarkCol);
  console.PutChar(pen.typing == 1 ? std::uint8_t{'T'} : std::uint8_t{' '});
  RestorePenColours(console, pen);
}

}  // namespace glyphsmith
