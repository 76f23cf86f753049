/*
 * Drives the brush chooser with scripted keys and checks its panel, its cursor and what it leaves
 * behind. Each test queues the keys first, because ChooseBrush keeps polling until Enter arrives.
 * The frame seen during that wait is kept by the fake terminal, so the layout can be examined
 * after the chooser has closed. The last test opens it through a key trap and checks that screen,
 * pen colours, cursor and traps are as they were.
 */
#include "dialogs/brush_chooser.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "dialogs/dialog_fixture.h"

namespace glyphsmith {
namespace {

using dialog_testing::AttrsAt;
using dialog_testing::CellOf;
using dialog_testing::CursorAt;
using dialog_testing::DialogWorld;
using dialog_testing::GlyphsAt;
namespace key = testing::key;

// Expands inclusive runs into single codes: {1, 6}, {8, 8} gives 1 to 6 and then 8.
std::vector<int> Codes(std::initializer_list<std::pair<int, int>> runs) {
  std::vector<int> codes;
  for (const auto& [first, last] : runs)
    for (int n = first; n <= last; ++n)
      codes.push_back(n);
  return codes;
}

// The box-drawing glyphs take several bytes in UTF-8, so a string filled with one char would not
// do.
std::string Repeat(std::string_view glyph, int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += glyph;
  return out;
}

struct GridRow {
  int row;
  std::vector<int> codes;  // shown left to right from column 32
  int lastCol;
};

// Excluded codes leave no gap; 28-31 move the cursor instead of showing, so
// code 32 lands on row 6 right after 27.
const std::vector<GridRow> kGrid = {
    {5, Codes({{1, 6}, {8, 8}, {14, 16}}), 41},
    {6, Codes({{17, 25}, {27, 27}, {32, 32}}), 42},
    {7, Codes({{33, 48}}), 47},
    {8, Codes({{49, 64}}), 47},
    {9, Codes({{65, 80}}), 47},
    {10, Codes({{81, 91}, {93, 96}}), 46},
    {11, Codes({{97, 112}}), 47},
    {12, Codes({{113, 128}}), 47},
    {13, Codes({{129, 144}}), 47},
    {14, Codes({{145, 160}}), 47},
    {15, Codes({{161, 176}}), 47},
    {16, Codes({{177, 192}}), 47},
    {17, Codes({{193, 208}}), 47},
    {18, Codes({{209, 224}}), 47},
    {19, Codes({{225, 240}}), 47},
    {20, Codes({{241, 254}}), 45},
};

// The background sits above the low four bits, so the cell's attribute is 4 * 16 + 14 = 78.
constexpr int kYellowOnRed = 16 * 4 + 14;  // 14 on 12

TEST(BrushChooser, LaysTheCharacterSetOutInItsPanel) {
  DialogWorld w;
  // Taken before the chooser draws, to prove later that nothing outside the panel changed.
  const console::PageCells before = w.con.screen().page(0);
  w.term.PressLater({key::kEnter});

  ChooseBrush(w.editor);

  // The frame on display while the chooser polled.
  const console::PageCells& shown = w.term.fake.shownCells();
  EXPECT_EQ(GlyphsAt(shown, 4, 30, 21), "┌Choose custom brush┐");
  EXPECT_EQ(GlyphsAt(shown, 21, 30, 21), "└" + Repeat("─", 19) + "┘");
  for (const GridRow& g : kGrid) {
    SCOPED_TRACE("row " + std::to_string(g.row));
    // Starts as 19 blanks, and the codes go in from index 1 because column 31 stays empty. A row
    // of 16 codes fills columns 32-47 and leaves 48 and 49 blank, so stray glyphs on either side
    // are caught too.
    std::vector<int> interior(19, 32);  // columns 31-49
    for (std::size_t i = 0; i < g.codes.size(); ++i)
      interior[i + 1] = g.codes[i];
    std::vector<int> shownChars;
    for (int col = 31; col <= 49; ++col)
      shownChars.push_back(CellOf(shown, g.row, col).ch);
    EXPECT_EQ(shownChars, interior);
    EXPECT_EQ(GlyphsAt(shown, g.row, 30, 1), "│");
    EXPECT_EQ(GlyphsAt(shown, g.row, 50, 1), "│");
  }
  for (int row = 4; row <= 21; ++row)
    EXPECT_EQ(AttrsAt(shown, row, 30, 21), std::vector<int>(21, kYellowOnRed)) << "row " << row;
  // The panel covers rows 4-21 and columns 30-50; the rest must equal the earlier snapshot.
  dialog_testing::ExpectSameOutside(shown, before, 4, 30, 21, 50);
}

// Each case: the brush on entry, the keys pressed one by one, where the cursor
// is seen before each key, and the brush after Enter.
TEST(BrushChooser, StartsOnTheBrushMovesInsideTheInteriorAndTakesTheCellOnEnter) {
  // The cursor list has one entry for each key, Enter included, so a move shows up in the entry
  // after its key. Blank cells can be chosen and give code 32.
  struct Case {
    const char* name;
    int brush;
    std::vector<std::string> keys;
    std::vector<CursorAt> cursors;
    int chosen;
  };
  const std::string enter = key::kEnter;
  // Positions follow from the grid. Brush 65 starts row 9 at column 32; right and down lead to row
  // 10, column 33, the second code there, 82. Brush 254 is the fourteenth code of row 20, at
  // column 45, and four steps right reach the edge at 49, where the fifth has no effect.
  const Case cases[] = {
      {"the initial brush", 4, {enter}, {{5, 35}}, 4},
      {"a blank brush", 32, {enter}, {{6, 42}}, 32},
      {"left and up stop at the first interior cell, which is blank",
       1,
       {key::kLeft, key::kLeft, key::kUp, enter},
       {{5, 32}, {5, 31}, {5, 31}, {5, 31}},
       32},
      {"down and right stop at the last interior cell",
       254,
       {key::kDown, key::kRight, key::kRight, key::kRight, key::kRight, key::kRight, enter},
       {{20, 45}, {20, 45}, {20, 46}, {20, 47}, {20, 48}, {20, 49}, {20, 49}},
       32},
      {"a grid character", 65, {key::kRight, key::kDown, enter}, {{9, 32}, {9, 33}, {10, 33}}, 82},
      {"past the end of a short row", 16, {key::kRight, enter}, {{5, 41}, {5, 42}}, 32},
      {"other keys do nothing",
       4,
       {key::kEsc, "a", key::kF1, key::kF4, key::kBackspace, enter},
       {{5, 35}, {5, 35}, {5, 35}, {5, 35}, {5, 35}, {5, 35}},
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogWorld w;
    w.editor.state.pen.brush = static_cast<std::uint8_t>(c.brush);
    w.term.PressLater(c.keys);

    ChooseBrush(w.editor);

    EXPECT_EQ(w.term.cursorAtWait, c.cursors);
    EXPECT_EQ(w.editor.state.pen.brush, c.chosen);
    // The closing key stays in the editor's state as the last one read.
    EXPECT_EQ(w.editor.state.lastKey, enter);
    EXPECT_TRUE(w.failures.codes.empty());
  }
}

TEST(BrushChooser, ClosesOnTheScreenItFoundWithTheNewBrushMark) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    int chosen;
  };
  // Down from brush 4 at row 5, column 35 lands on row 6, whose codes start with 17 at column 32,
  // so column 35 holds 20.
  const Case cases[] = {
      {"a new brush", {key::kDown, key::kEnter}, 20},
      {"unchanged", {key::kEnter}, 4},
      {"F1 and F4 pressed inside", {key::kF1, key::kF4, key::kEnter}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogWorld w;
    // These colours differ from the panel's own, so a chooser that left its drawing colours set
    // would fail the checks below.
    w.SetPen(20, 3);
    const console::PageCells before = w.con.screen().page(0);
    w.term.PressLater(c.keys);

    w.OpenThroughTrap(4, ChooseBrush);

    EXPECT_EQ(w.editor.state.pen.brush, c.chosen);
    w.ExpectScreenAsBefore(before, 42);
    // The mark at row 25, column 42 shows the current brush and may change with it, so it is
    // checked on its own.
    EXPECT_EQ(CellOf(w.con.screen().page(0), 25, 42), w.BrushMarkCell());
    EXPECT_EQ(w.Cursor(), w.kEntryCursor);
    // The stored mark must survive as well as the visible cursor, since the chooser moves a cursor
    // of its own.
    EXPECT_EQ(w.editor.state.cursorMark, (Position{12, 40}));
    EXPECT_EQ(w.con.screen().foreground(), 20);
    EXPECT_EQ(w.con.screen().background(), 3);
    EXPECT_EQ(w.con.PollKey(), "") << "the closing Enter is the chooser's";
    // A function key pressed while the chooser was open opens nothing later.
    for (int n = 1; n <= 4; ++n)
      w.con.ServiceKeyTraps();
    EXPECT_TRUE(w.trapsRun.empty());
    w.ExpectAllTrapsArmed();
    EXPECT_TRUE(w.failures.codes.empty());
  }
}

}  // namespace
}  // namespace glyphsmith
