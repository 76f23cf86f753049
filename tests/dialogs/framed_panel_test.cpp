/*
 * Draws panels over a patterned page, compares the screen with an independent model of the frame,
 * and checks that the cursor is back where it stood. The fixture keeps an untouched copy of the
 * picture on page 2, from which the table-driven tests restore page 0 before each case, and it
 * records failure codes instead of letting them stop the run. Unknown styles must draw nothing,
 * and rectangles off the screen must report code 5.
 */
#include "dialogs/framed_panel.h"

#include <gtest/gtest.h>

#include <vector>

#include "dialogs/dialog_fixture.h"

namespace glyphsmith {
namespace {

using dialog_testing::CellOf;
using dialog_testing::CursorAt;
using dialog_testing::PatternPage;
using dialog_testing::RecordingFailures;

struct Rect {
  int top, left, bottom, right;
  // Both ends count as inside, so {5, 10, 6, 20} covers 2 rows by 11 columns.
  bool Contains(int row, int col) const {
    return row >= top && row <= bottom && col >= left && col <= right;
  }
};

// The edge characters by style: top-left, horizontal, top-right, vertical,
// bottom-left, bottom-right.
struct Edges {
  int tl, h, tr, v, bl, br;
};
constexpr Edges kEdgesOfStyle[] = {
    {32, 32, 32, 32, 32, 32},
    {218, 196, 191, 179, 192, 217},
    {201, 205, 187, 186, 200, 188},
};

// The side columns are tested first, so corners win over the horizontals. For {5, 10, 6, 20} in
// style 1, (5,10) gives 218, (6,15) gives 196, and no row is left for the vertical 179. The style
// indexes the table unchecked, so it must be 0, 1 or 2.
int ExpectedChar(const Rect& r, int style, int row, int col) {
  const Edges& e = kEdgesOfStyle[style];
  const bool top = row == r.top;
  const bool bottom = row == r.bottom;
  if (col == r.left) return top ? e.tl : bottom ? e.bl : e.v;
  if (col == r.right) return top ? e.tr : bottom ? e.br : e.v;
  return top || bottom ? e.h : 32;
}

class DrawPanelTest : public ::testing::Test {
 protected:
  // Page 2 keeps the picture so that each case starts from it.
  DrawPanelTest() { con.CopyPage(0, 2); }

  // The picture's characters run from 33 to 122, so no blank or line-drawing character is there
  // beforehand to pass as one that DrawPanel wrote. The console is built on the terminal and must
  // be declared after it.
  testing::FakeTerminal term{PatternPage()};
  console::Console con{term};
  RecordingFailures failures;
  ScopedFailureHandler scopedFailures{failures};
};

TEST_F(DrawPanelTest, FramesAndFillsTheRectangleInTheCurrentColoursAndRestoresTheCursor) {
  struct Case {
    const char* name;
    Rect rect;
    int style;
    CursorAt cursor;
  };
  const Case cases[] = {
      {"adjacent edges", {5, 10, 6, 20}, 1, {1, 1}},
      {"two columns", {5, 10, 9, 11}, 1, {20, 70}},
      {"two columns, double", {2, 79, 4, 80}, 2, {3, 79}},
      {"prompt bar on rows 23-25", {23, 1, 25, 80}, 1, {10, 5}},
      {"error bar, cursor inside it", {23, 1, 25, 80}, 2, {24, 40}},
      {"whole screen, blank edge", {1, 1, 25, 80}, 0, {25, 80}},
      {"help panel", {3, 10, 22, 70}, 2, {12, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    con.CopyPage(2, 0);
    // Background 12 wraps to 4 in the attribute, so panel cells carry 16 * 4 + 14 = 78, while the
    // console must still report 12 at the end.
    con.SetColors(14, 12);
    con.MoveCursor(c.cursor.row, c.cursor.col);
    const console::PageCells before = con.screen().page(0);

    DrawPanel(con, c.rect.top, c.rect.left, c.rect.bottom, c.rect.right, c.style);

    const console::PageCells& after = con.screen().page(0);
    for (int row = 1; row <= console::kRows; ++row) {
      for (int col = 1; col <= console::kCols; ++col) {
        const console::Cell expected =
            c.rect.Contains(row, col)
                ? console::Cell{static_cast<std::uint8_t>(ExpectedChar(c.rect, c.style, row, col)),
                                78}
                : CellOf(before, row, col);
        ASSERT_EQ(CellOf(after, row, col), expected) << "cell (" << row << "," << col << ")";
      }
    }
    EXPECT_EQ((CursorAt{con.CursorRow(), con.CursorCol()}), c.cursor);
    EXPECT_EQ(con.screen().foreground(), 14);
    EXPECT_EQ(con.screen().background(), 12);
  }
  EXPECT_TRUE(failures.codes.empty());
}

TEST_F(DrawPanelTest, TwoColumnsGiveTheFourCornersOverTheVerticals) {
  DrawPanel(con, 7, 30, 9, 31, 1);
  const console::PageCells& page = con.screen().page(0);
  EXPECT_EQ(dialog_testing::GlyphsAt(page, 7, 30, 2), "┌┐");
  EXPECT_EQ(dialog_testing::GlyphsAt(page, 8, 30, 2), "││");
  EXPECT_EQ(dialog_testing::GlyphsAt(page, 9, 30, 2), "└┘");
}

TEST_F(DrawPanelTest, OtherStylesWriteNothingAndKeepTheCursor) {
  con.MoveCursor(4, 44);
  const console::PageCells before = con.screen().page(0);
  for (const int style : {3, -1, 9}) {
    DrawPanel(con, 3, 10, 22, 70, style);
    EXPECT_EQ(con.screen().page(0), before) << "style " << style;
    EXPECT_EQ((CursorAt{con.CursorRow(), con.CursorCol()}), (CursorAt{4, 44}));
  }
  EXPECT_TRUE(failures.codes.empty());
}

TEST_F(DrawPanelTest, ARectangleOffTheScreenFailsWithCodeFiveAndTheCursorComesBack) {
  struct Case {
    const char* name;
    Rect rect;
    int style;
    // Left column 0 fails the cursor move on each of the rows 5 to 8, hence four codes and no
    // drawing. Bottom row 26 fails on that row alone, hence one code, while the rows on the screen
    // are still drawn.
    std::vector<int> codes;
    bool screenUnchanged;
  };
  const Case cases[] = {
      // The texts cannot be built: nothing is written, the cursor moves succeed.
      {"right edge past column 80", {5, 70, 8, 81}, 1, {5}, true},
      {"right equal to left", {5, 10, 8, 10}, 2, {5}, true},
      {"right left of left", {5, 10, 8, 4}, 0, {5}, true},
      // Each cursor move off the screen fails its own step; the rest is drawn.
      {"bottom below row 25", {23, 1, 26, 80}, 1, {5}, false},
      {"top row 0", {0, 10, 5, 20}, 1, {5}, false},
      {"left column 0", {5, 0, 8, 10}, 2, {5, 5, 5, 5}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    con.CopyPage(2, 0);
    con.MoveCursor(12, 40);
    // One fixture serves the whole table, so codes left by an earlier case would otherwise be
    // counted again.
    failures.codes.clear();
    const console::PageCells before = con.screen().page(0);

    DrawPanel(con, c.rect.top, c.rect.left, c.rect.bottom, c.rect.right, c.style);

    EXPECT_EQ(failures.codes, c.codes);
    EXPECT_EQ(con.screen().page(0) == before, c.screenUnchanged);
    EXPECT_EQ((CursorAt{con.CursorRow(), con.CursorCol()}), (CursorAt{12, 40}));
  }
}

}  // namespace
}  // namespace glyphsmith
