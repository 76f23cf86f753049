/*
 * Runs the foreground and background choosers against a fake terminal and checks the panel they
 * draw, the cursor's path over the swatches, the pen they leave and the screen after they close.
 * Each case builds its own DialogWorld and queues its keys before the dialog starts; the chooser
 * takes them as it waits, so the call returns once Enter is delivered. Two tests call the chooser
 * directly, and the last opens it through a key trap, as the main loop would.
 */
#include "dialogs/colour_chooser.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "dialogs/dialog_fixture.h"

namespace glyphsmith {
namespace {

using dialog_testing::AttrsAt;
using dialog_testing::CursorAt;
using dialog_testing::DialogWorld;
using dialog_testing::GlyphsAt;
namespace key = testing::key;

using Dialog = void (*)(Editor&);

// Takes a string_view because the box and swatch glyphs are several bytes each in UTF-8, which
// std::string's count-and-char constructor cannot repeat. A count of zero or less gives an empty
// string.
std::string Repeat(std::string_view glyph, int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += glyph;
  return out;
}

constexpr int kEdge = 16 * 1 + 14;  // 14 on 1

// Row 12 of a chooser: the edge, two cells of attribute i for each swatch i,
// the edge colour over the rest.
std::vector<int> SwatchAttrs(int swatches, int width) {
  std::vector<int> row{kEdge};
  for (int i = 0; i < swatches; ++i)
    row.insert(row.end(), {i, i});
  // Sixteen swatches in width 34 fill 1 + 32 cells, and resize adds the right edge; eight in width
  // 25 fill 1 + 16, and it adds seven blanks and the edge. The width must be at least 2 * swatches
  // + 2, or resize leaves no edge or cuts swatches off.
  row.resize(static_cast<std::size_t>(width), kEdge);
  return row;
}

TEST(ColourChooser, DrawsItsPanelTitleAndSwatchRow) {
  struct Case {
    const char* name;
    Dialog dialog;
    int left;
    int width;
    std::vector<std::string> glyphs;  // rows 11-13
    std::vector<int> swatchAttrs;     // row 12
  };
  const Case cases[] = {
      {"foreground",
       ChooseForeground,
       20,
       34,
       {"┌─Choose foreground color" + Repeat("─", 8) + "┐", "│" + Repeat("♦ ", 16) + "│",
        "└" + Repeat("─", 32) + "┘"},
       SwatchAttrs(16, 34)},
      {"background",
       ChooseBackground,
       28,
       25,
       {"┌Choose background color┐", "│" + Repeat("♦ ", 8) + Repeat(" ", 7) + "│",
        "└" + Repeat("─", 23) + "┘"},
       SwatchAttrs(8, 25)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogWorld w;
    const console::PageCells before = w.con.screen().page(0);
    w.term.PressLater({key::kEnter});

    c.dialog(w.editor);

    // The frame on display while the chooser polled.
    const console::PageCells& shown = w.term.fake.shownCells();
    for (int row = 11; row <= 13; ++row)
      EXPECT_EQ(GlyphsAt(shown, row, c.left, c.width),
                c.glyphs[static_cast<std::size_t>(row - 11)]);
    const std::vector<int> edgeRow(static_cast<std::size_t>(c.width), kEdge);
    EXPECT_EQ(AttrsAt(shown, 11, c.left, c.width), edgeRow);
    EXPECT_EQ(AttrsAt(shown, 12, c.left, c.width), c.swatchAttrs);
    EXPECT_EQ(AttrsAt(shown, 13, c.left, c.width), edgeRow);
    // The bounds are inclusive, so the last column is 20 + 34 - 1 = 53 for the foreground panel
    // and 28 + 25 - 1 = 52 for the background one.
    dialog_testing::ExpectSameOutside(shown, before, 11, c.left, 13, c.left + c.width - 1);
  }
}

// Each case: the pen on entry, the keys pressed one by one, the swatch columns
// the cursor is seen on before each key, and the pen after Enter.
TEST(ColourChooser, ArrowsStopAtTheEndSwatchesAndEnterTakesTheColourUnderTheCursor) {
  struct Case {
    const char* name;
    Dialog dialog;
    int foreground, background;
    std::vector<std::string> keys;
    std::vector<int> columns;
    int chosenForeground, chosenBackground;
  };
  const std::string enter = key::kEnter;
  // Swatch i sits on column 21 + 2 * i in the foreground chooser and 29 + 2 * i in the background
  // one. The starting swatch is the entry colour modulo 16 or modulo 8: foreground 31 starts on
  // 15, column 51, and background 12 on 4, column 37. Enter stores the swatch number, so a
  // blinking colour turns steady even when no arrow was pressed.
  const Case cases[] = {
      {"fg 0 starts on column 21, left stops",
       ChooseForeground,
       0,
       2,
       {key::kLeft, enter},
       {21, 21},
       0,
       2},
      {"fg 15 starts on column 51, right stops",
       ChooseForeground,
       15,
       2,
       {key::kRight, enter},
       {51, 51},
       15,
       2},
      {"fg left from swatch 1 reaches swatch 0",
       ChooseForeground,
       1,
       0,
       {key::kLeft, enter},
       {23, 21},
       0,
       0},
      {"fg moves two columns a swatch",
       ChooseForeground,
       0,
       0,
       {key::kRight, key::kRight, key::kLeft, enter},
       {21, 23, 25, 23},
       1,
       0},
      {"fg ignores every other key",
       ChooseForeground,
       5,
       0,
       {key::kEsc, "a", key::kUp, key::kDown, key::kF1, key::kF2, key::kF3, key::kF4, enter},
       {31, 31, 31, 31, 31, 31, 31, 31, 31},
       5,
       0},
      {"fg 20 (blinking 4) starts on swatch 4 and becomes steady",
       ChooseForeground,
       20,
       1,
       {enter},
       {29},
       4,
       1},
      {"fg 31 starts on the last swatch",
       ChooseForeground,
       31,
       0,
       {key::kRight, key::kLeft, enter},
       {51, 51, 49},
       14,
       0},
      {"bg 7 starts on column 43, right stops",
       ChooseBackground,
       9,
       7,
       {key::kRight, enter},
       {43, 43},
       9,
       7},
      {"bg 0, left stops",
       ChooseBackground,
       1,
       0,
       {key::kLeft, key::kRight, enter},
       {29, 29, 31},
       1,
       1},
      {"bg 12 from a malformed picture starts on swatch 4",
       ChooseBackground,
       1,
       12,
       {enter},
       {37},
       1,
       4},
      {"bg ignores Esc and F3",
       ChooseBackground,
       1,
       3,
       {key::kEsc, key::kF3, enter},
       {35, 35, 35},
       1,
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogWorld w;
    w.SetPen(c.foreground, c.background);
    w.term.PressLater(c.keys);

    c.dialog(w.editor);

    // One cursor position is noted per wait and each key arrives in a wait of its own, so the
    // lists must match in length as well as in value; an extra wait would fail here.
    std::vector<CursorAt> expectedCursors;
    for (const int col : c.columns)
      expectedCursors.push_back({12, col});
    EXPECT_EQ(w.term.cursorAtWait, expectedCursors);
    EXPECT_EQ(w.editor.state.pen.foreground, c.chosenForeground);
    EXPECT_EQ(w.editor.state.pen.background, c.chosenBackground);
    EXPECT_EQ(w.editor.state.lastKey, enter);
  }
}

TEST(ColourChooser, ClosesOnTheScreenItFoundWithTheNewSwatch) {
  struct Case {
    const char* name;
    int trap;
    Dialog dialog;
    std::vector<std::string> keys;
    int chosenForeground, chosenBackground;
  };
  const Case cases[] = {
      {"F2, a new foreground", 2, ChooseForeground, {key::kRight, key::kRight, key::kEnter}, 3, 0},
      {"F2, unchanged", 2, ChooseForeground, {key::kEnter}, 1, 0},
      {"F3, a new background", 3, ChooseBackground, {key::kRight, key::kEnter}, 1, 1},
      {"F2 with F1 and F4 pressed inside",
       2,
       ChooseForeground,
       {key::kF1, key::kF4, key::kEnter},
       1,
       0},
      {"F3 with F1 and F4 pressed inside",
       3,
       ChooseBackground,
       {key::kF1, key::kF4, key::kEnter},
       1,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogWorld w;
    // The swatch must be rewritten even when nothing changed.
    w.con.MoveCursor(25, 41);
    w.con.PutText("#");
    // PutText moves the cursor, so it goes back to the entry position that the cursor and mark
    // checks below expect.
    w.con.MoveCursor(w.kEntryCursor.row, w.kEntryCursor.col);
    const console::PageCells before = w.con.screen().page(0);
    w.term.PressLater(c.keys);

    w.OpenThroughTrap(c.trap, c.dialog);

    EXPECT_EQ(w.editor.state.pen.foreground, c.chosenForeground);
    EXPECT_EQ(w.editor.state.pen.background, c.chosenBackground);
    // Column 41 is left out because the copy holds the # there, which the chooser must replace;
    // the next line checks that cell by itself.
    w.ExpectScreenAsBefore(before, 41);
    EXPECT_EQ(dialog_testing::CellOf(w.con.screen().page(0), 25, 41), w.SwatchCell());
    // The mark is the cursor as the chooser found it.
    EXPECT_EQ(w.Cursor(), w.kEntryCursor);
    // The fixture starts the mark at (3,7), so finding (12,40) shows that the dialog set it.
    EXPECT_EQ(w.editor.state.cursorMark, (Position{12, 40}));
    EXPECT_EQ(w.con.screen().foreground(), c.chosenForeground);
    EXPECT_EQ(w.con.screen().background(), c.chosenBackground);
    EXPECT_EQ(w.con.PollKey(), "") << "the closing Enter is the chooser's";
    // A function key pressed while the chooser was open opens nothing later.
    for (int n = 1; n <= 4; ++n)
      w.con.ServiceKeyTraps();
    // This check must come before ExpectAllTrapsArmed, which clears trapsRun and would hide a
    // handler that ran late.
    EXPECT_TRUE(w.trapsRun.empty());
    w.ExpectAllTrapsArmed();
    EXPECT_TRUE(w.failures.codes.empty());
  }
}

}  // namespace
}  // namespace glyphsmith
