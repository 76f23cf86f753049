#include "editor/status_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/editor_fixture.h"

namespace glyphsmith::testing {
namespace {

using StatusLineTest = EditorTest;

constexpr int kTitleAttr = 16 * 1 + 14;

// The fixture has run the start-up sequence, which draws the line once.
TEST_F(StatusLineTest, StartUpDrawsTheTitleAndTheThreeMarks) {
  const std::string title =
      "Glyphsmith v1.0" + std::string(37, ' ') + "Press F1 for help, Esc exits";
  ASSERT_EQ(statusTitle, title);
  for (int col = 1; col <= 80; ++col) {
    SCOPED_TRACE("column " + std::to_string(col));
    if (col == 41) {
      EXPECT_EQ(Char(25, col), 223);
      EXPECT_EQ(Attr(25, col), AttrOf(1, 0));
    } else if (col == 42) {
      EXPECT_EQ(Char(25, col), 4);
      EXPECT_EQ(Attr(25, col), kTitleAttr);
    } else {
      EXPECT_EQ(Char(25, col),
                static_cast<unsigned char>(title[static_cast<std::size_t>(col - 1)]));
      EXPECT_EQ(Attr(25, col), kTitleAttr);
    }
  }
}

// Row 25 lies outside the text window: the title ending in column 80 must
// not scroll the picture above it.
TEST_F(StatusLineTest, DrawingTheLineLeavesThePictureAlone) {
  MoveTo(1, 1);
  console_.PutText("top");
  MoveTo(24, 1);
  console_.PutText("bottom");
  state().pen = {20, 3, 177, 1};
  DrawStatusLine(console_, state().pen);
  EXPECT_EQ(Char(1, 1), 't');
  EXPECT_EQ(Char(24, 1), 'b');
  EXPECT_EQ(Char(25, 42), 177);
  EXPECT_EQ(Attr(25, 41), 128 + 16 * 3 + 4);
  EXPECT_EQ(Char(25, 40), ' ') << "the full redraw leaves the typing mark blank";
  EXPECT_EQ(Cursor(), (Position{25, 42}));
  EXPECT_EQ(console_.screen().foreground(), 20);
  EXPECT_EQ(console_.screen().background(), 3);
}

// Each mark writes one cell and ends with the pen colours current and the
// cursor just after it; no other cell of the screen changes.
TEST_F(StatusLineTest, EachMarkWritesOnlyItsCell) {
  struct MarkCase {
    const char* name;
    void (*show)(console::Console&, const PenState&);
    PenState pen;
    int col;
    int glyph;
    int attr;
  };
  const std::vector<MarkCase> cases = {
      {"typing on", ShowTypingMark, {1, 0, 4, 1}, 40, 'T', kTitleAttr},
      {"typing off", ShowTypingMark, {1, 0, 4, 0}, 40, ' ', kTitleAttr},
      {"swatch", ShowSwatch, {12, 6, 4, 0}, 41, 223, 16 * 6 + 12},
      {"blinking swatch", ShowSwatch, {20, 3, 4, 0}, 41, 223, 128 + 16 * 3 + 4},
      {"brush", ShowBrushMark, {9, 2, 219, 0}, 42, 219, kTitleAttr},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.name);
    MoveTo(7, 7);
    const console::PageCells before = Screen();
    c.show(console_, c.pen);
    EXPECT_EQ(Char(25, c.col), c.glyph);
    EXPECT_EQ(Attr(25, c.col), c.attr);
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        if (row == 25 && col == c.col) continue;
        ASSERT_EQ(CellAt(Screen(), row, col), CellAt(before, row, col))
            << "(" << row << ", " << col << ") changed";
      }
    }
    EXPECT_EQ(Cursor(), (Position{25, static_cast<std::int16_t>(c.col + 1)}));
    EXPECT_EQ(console_.screen().foreground(), c.pen.foreground);
    EXPECT_EQ(console_.screen().background(), c.pen.background);
  }
}

}  // namespace
}  // namespace glyphsmith::testing
