#include "dialogs/framed_panel.h"

#include <cstdint>
#include <string>

#include "errors/failure.h"
#include "errors/step.h"

namespace glyphsmith {

namespace {

struct EdgeSet {
  std::uint8_t topLeft, horizontal, topRight, vertical, bottomLeft, bottomRight;
};

constexpr EdgeSet kBlankEdges{32, 32, 32, 32, 32, 32};
constexpr EdgeSet kSingleEdges{218, 196, 191, 179, 192, 217};
constexpr EdgeSet kDoubleEdges{201, 205, 187, 186, 200, 188};

constexpr std::uint8_t kInterior = 32;

struct PanelTexts {
  std::string top;
  std::string middle;
  std::string bottom;
};

std::string EdgeText(std::uint8_t first, std::uint8_t fill, std::uint8_t last, int width) {
  std::string text(static_cast<std::size_t>(width), static_cast<char>(fill));
  text.front() = static_cast<char>(first);
  text.back() = static_cast<char>(last);
  return text;
}

// Styles other than 0-2 draw nothing, whatever the rectangle. For the drawn
// styles a text must end exactly in column `right` of the screen: a narrower
// rectangle has no room for its two edges, and a wider one would wrap and
// scroll.
PanelTexts BuildTexts(int left, int right, int style) {
  const EdgeSet* edges = nullptr;
  switch (style) {
    case 0:
      edges = &kBlankEdges;
      break;
    case 1:
      edges = &kSingleEdges;
      break;
    case 2:
      edges = &kDoubleEdges;
      break;
    default:
      return {};
  }
  if (right <= left || right > console::kCols) Fail(FailureCode::kIllegalFunctionCall);
  const int width = right - left + 1;
  return {EdgeText(edges->topLeft, edges->horizontal, edges->topRight, width),
          EdgeText(edges->vertical, kInterior, edges->vertical, width),
          EdgeText(edges->bottomLeft, edges->horizontal, edges->bottomRight, width)};
}

}  // namespace

void DrawPanel(console::Console& console, int top, int left, int bottom, int right, int style) {
  int savedRow = 0;
  int savedCol = 0;
  PanelTexts texts;

  // 1.
  RunStep([&] {
    savedRow = console.CursorRow();
    savedCol = console.CursorCol();
  });
  // 2. After a failure here the texts stay empty: the cursor steps still run and
  // write nothing.
  RunStep([&] { texts = BuildTexts(left, right, style); });
  // 3. Each text ends in column `right`; a pending wrap after column 80 is
  // cancelled by the next MoveCursor, so nothing scrolls.
  RunStep([&] {
    console.MoveCursor(top, left);
    console.PutText(texts.top);
  });
  // 4.
  for (int row = top + 1; row <= bottom - 1; ++row) {
    RunStep([&] {
      console.MoveCursor(row, left);
      console.PutText(texts.middle);
    });
  }
  // 5.
  RunStep([&] {
    console.MoveCursor(bottom, left);
    console.PutText(texts.bottom);
  });
  // 6.
  RunStep([&] { console.MoveCursor(savedRow, savedCol); });
}

}  // namespace glyphsmith
