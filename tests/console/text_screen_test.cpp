/*
 * Checks a text screen of 25 rows by 80 columns through its public calls: where the cursor goes,
 * which cells change and when rows 1 to 24 scroll. A table of write cases drives one parameterised
 * test, which starts from a page with a different letter on each row, moves the cursor, runs the
 * action and probes the cells left behind. Separate tests cover attributes, pages, cursor shape,
 * bells and the revision counter. The last test runs a table of refused calls against screens in
 * two delicate states and compares snapshots taken before and after. Order matters throughout,
 * because each page keeps its own cursor and taking a frame uses up the bells rung so far.
 */
#include "console/text_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "errors/failure.h"

namespace glyphsmith::console {
namespace {

// Every cell of row r holds 'a' + r - 1 ('a' .. 'y'), so a probe of column 80
// tells which original row a line now holds after scrolling.
PageCells MarkedPage() {
  // Starting from a blank page keeps the blank attribute in each cell, since the loop overwrites
  // only ch.
  PageCells page = BlankPage();
  for (int row = 1; row <= kRows; ++row) {
    for (int col = 1; col <= kCols; ++col) {
      page[static_cast<std::size_t>(CellOffset(row, col))].ch =
          static_cast<std::uint8_t>('a' + row - 1);
    }
  }
  return page;
}

// n must not be negative: the cast would turn -1 into a huge length and the string constructor
// would throw.
std::string Repeat(char c, int n) {
  return std::string(static_cast<std::size_t>(n), c);
}

// One cell to look at after the action, with row and col counted from 1. ch is an int so that a
// letter and a bare code such as 13 can both be listed.
struct Probe {
  int row;
  int col;
  int ch;
};

// One row of the write table, filled by position, so the order of the fields is part of the
// table's format. The cursor is expected twice because a full row leaves it pending: 80 characters
// from (10,1) store (10,81), while the reported position is already (11,1).
struct WriteCase {
  // Must stay unique after CaseName has replaced its punctuation, since it becomes the name of the
  // test.
  const char* name;
  int row;  // where the cursor is moved before the action
  int col;
  std::function<void(TextScreen&)> act;
  int rawRow;  // the stored cursor afterwards, column 81 included
  int rawCol;
  // Differs from the raw cursor only when the stored column is 81. It is then column 1 of the next
  // row, but no lower than row 24: (9,81) reads as (10,1), while (24,81) and (25,81) both read as
  // (24,1).
  int reportRow;  // CursorRow and CursorCol afterwards
  int reportCol;
  std::vector<Probe> probes;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter; without
// it a failure would show the struct as raw bytes.
void PrintTo(const WriteCase& c, std::ostream* os) {
  *os << c.name;
}

// Builds an action that hands each text to its own PutText call. The split matters because the fit
// rule looks at one text at a time and a wrap can stay pending between calls: {k80, "Y"} tests the
// wrap across two calls, {k80 + "Y"} the wrap inside one. The lambda owns the strings, so it can
// sit in the table after this function has returned.
auto Put(std::vector<std::string> texts) {
  return [texts = std::move(texts)](TextScreen& s) {
    for (const std::string& t : texts)
      s.PutText(t);
  };
}

// Has to be defined above kWriteCases: both are initialised at run time in order of definition,
// and the table copies this string.
const std::string k80 = Repeat('X', 80);

// An unscrolled row still shows its own letter, such as 'a' on row 1, 'x' on row 24 and 'y' on row
// 25, so 'b' at (1,80) means exactly one scroll, and row 25 must keep its content through it. The
// fit rule compares the length of the text with the columns left: "AB" at column 80 needs column
// 81, so it starts on the next row, while "A\a" at column 79 ends at 80 and stays. A text longer
// than a row starts at column 1 and wraps inside.
const WriteCase kWriteCases[] = {
    // Deferred wrap: nothing moves until the next character.
    {"80 chars on row 10",
     10,
     1,
     Put({k80}),
     10,
     81,
     11,
     1,
     {{10, 80, 'X'}, {11, 1, 'k'}, {1, 80, 'a'}}},
    {"80 chars on row 10 then one",
     10,
     1,
     Put({k80, "Y"}),
     11,
     2,
     11,
     2,
     {{10, 80, 'X'}, {11, 1, 'Y'}, {11, 2, 'k'}, {1, 80, 'a'}}},
    {"80 chars on row 24",
     24,
     1,
     Put({k80}),
     24,
     81,
     24,
     1,
     {{24, 80, 'X'}, {1, 80, 'a'}, {25, 1, 'y'}}},
    {"80 chars on row 24 then one scrolls",
     24,
     1,
     Put({k80, "Y"}),
     24,
     2,
     24,
     2,
     {{1, 80, 'b'}, {23, 80, 'X'}, {24, 1, 'Y'}, {24, 2, ' '}, {25, 1, 'y'}}},
    {"80 chars on row 25",
     25,
     1,
     Put({k80}),
     25,
     81,
     24,
     1,
     {{25, 80, 'X'}, {24, 80, 'x'}, {1, 80, 'a'}}},
    {"80 chars on row 25 then one scrolls rows 1-24",
     25,
     1,
     Put({k80, "Y"}),
     24,
     2,
     24,
     2,
     {{1, 80, 'b'}, {23, 80, 'x'}, {24, 1, 'Y'}, {24, 2, ' '}, {25, 1, 'X'}, {25, 80, 'X'}}},
    {"81 chars in one text wrap inside it",
     24,
     1,
     Put({k80 + "Y"}),
     24,
     2,
     24,
     2,
     {{1, 80, 'b'}, {23, 80, 'X'}, {24, 1, 'Y'}}},
    {"empty text leaves a pending wrap pending",
     10,
     1,
     Put({k80, ""}),
     10,
     81,
     11,
     1,
     {{11, 1, 'k'}}},

    // Fit rule.
    {"2 chars at column 80 of row 5",
     5,
     80,
     Put({"AB"}),
     6,
     3,
     6,
     3,
     {{5, 80, 'e'}, {6, 1, 'A'}, {6, 2, 'B'}, {6, 3, 'f'}}},
    {"2 chars at column 80 of row 24 scroll first",
     24,
     80,
     Put({"AB"}),
     24,
     3,
     24,
     3,
     {{1, 80, 'b'}, {23, 80, 'x'}, {24, 1, 'A'}, {24, 2, 'B'}, {24, 3, ' '}}},
    {"1 char at column 80 stays on its row",
     5,
     80,
     Put({"A"}),
     5,
     81,
     6,
     1,
     {{5, 80, 'A'}, {6, 1, 'f'}}},
    {"control codes count for the fit",
     5,
     80,
     Put({"A\a"}),
     6,
     2,
     6,
     2,
     {{5, 80, 'e'}, {6, 1, 'A'}}},
    {"text that fits is not moved", 5, 79, Put({"A\a"}), 5, 80, 5, 80, {{5, 79, 'A'}}},
    {"a control code alone after column 80 breaks the line first",
     10,
     1,
     Put({k80, "\a"}),
     11,
     1,
     11,
     1,
     {{10, 80, 'X'}, {11, 1, 'k'}}},
    {"2 chars at column 80 of row 25 go to row 24 after a scroll",
     25,
     80,
     Put({"AB"}),
     24,
     3,
     24,
     3,
     {{1, 80, 'b'}, {23, 80, 'x'}, {24, 1, 'A'}, {24, 2, 'B'}, {24, 3, ' '}, {25, 80, 'y'}}},
    {"long text not at column 1 starts on the next row",
     3,
     5,
     Put({k80}),
     4,
     81,
     5,
     1,
     {{3, 5, 'c'}, {4, 1, 'X'}, {4, 80, 'X'}, {5, 1, 'e'}}},

    // PutLine.
    {"PutLine of 80 chars is one break",
     3,
     1,
     [](TextScreen& s) { s.PutLine(k80); },
     4,
     1,
     4,
     1,
     {{3, 80, 'X'}, {4, 1, 'd'}}},
    {"PutLine on row 25 scrolls rows 1-24",
     25,
     7,
     [](TextScreen& s) { s.PutLine(""); },
     24,
     1,
     24,
     1,
     {{1, 80, 'b'}, {23, 80, 'x'}, {24, 1, ' '}, {25, 1, 'y'}}},
    {"PutLine on row 24 scrolls",
     24,
     3,
     [](TextScreen& s) { s.PutLine("Q"); },
     24,
     1,
     24,
     1,
     {{1, 80, 'b'}, {23, 3, 'Q'}, {24, 3, ' '}}},
    // A page written while another is shown scrolls and clears itself only;
    // the import lays its text out this way. The page is shown afterwards so
    // that the probes read it.
    {"a line break on row 24 of a page not shown scrolls that page",
     1,
     1,
     [](TextScreen& s) {
       // Source first, then destination. Page 1 starts blank, so without this copy there would be
       // no row letters to show that it scrolled.
       s.CopyPage(0, 1);
       s.SelectPages(1, 0);
       // Has to follow SelectPages, which brings in page 1's own cursor at (1,1). Moved earlier,
       // it would set page 0's cursor, and the line break would go to row 2 without scrolling.
       s.MoveCursor(24, 3);
       s.PutLine("");
       // The test also compares the frame's cursor with the raw one, and a frame carries the
       // cursor of the shown page. With page 0 still shown it would report (1,1) instead of
       // (24,1).
       s.SelectPages(1, 1);
     },
     24,
     1,
     24,
     1,
     {{1, 80, 'b'}, {23, 80, 'x'}, {24, 1, ' '}, {25, 1, 'y'}}},
    {"clearing a page not shown clears that page",
     1,
     1,
     [](TextScreen& s) {
       s.CopyPage(0, 1);
       s.SelectPages(1, 0);
       // Leaves the home position, so that the expected (1,1) proves that clearing moved the
       // cursor there.
       s.MoveCursor(9, 9);
       s.ClearScreen();
       s.SelectPages(1, 1);
     },
     1,
     1,
     1,
     1,
     {{1, 1, ' '}, {9, 9, ' '}, {24, 80, ' '}, {25, 80, ' '}}},
    {"line feed and carriage return break",
     2,
     5,
     Put({"A\nB\rC"}),
     4,
     2,
     4,
     2,
     {{2, 5, 'A'}, {3, 1, 'B'}, {4, 1, 'C'}}},

    // Code 9.
    {"tab from column 1", 1, 1, Put({"\t"}), 1, 9, 1, 9, {{1, 1, ' '}, {1, 8, ' '}, {1, 9, 'a'}}},
    {"tab from column 75",
     1,
     75,
     Put({"\t"}),
     1,
     81,
     2,
     1,
     {{1, 74, 'a'}, {1, 75, ' '}, {1, 80, ' '}, {2, 1, 'b'}}},
    {"tab from column 80", 5, 80, Put({"\t"}), 5, 81, 6, 1, {{5, 80, ' '}, {6, 1, 'f'}}},
    {"tab past the end breaks with its first blank",
     1,
     1,
     Put({k80 + "\t"}),
     2,
     9,
     2,
     9,
     {{1, 80, 'X'}, {2, 1, ' '}, {2, 8, ' '}, {2, 9, 'b'}}},

    // Codes 11 and 28-31: the cursor moves, nothing is written.
    {"11 homes", 10, 40, Put({"\v"}), 1, 1, 1, 1, {{10, 40, 'j'}}},
    {"28 at (24,80) stays", 24, 80, Put({"\x1C"}), 24, 80, 24, 80, {{24, 80, 'x'}}},
    {"29 at (24,80)", 24, 80, Put({"\x1D"}), 24, 79, 24, 79, {{24, 80, 'x'}}},
    {"30 at (24,80)", 24, 80, Put({"\x1E"}), 23, 80, 23, 80, {}},
    {"31 at (24,80) stays", 24, 80, Put({"\x1F"}), 24, 80, 24, 80, {}},
    {"28 at (10,80) to the next row", 10, 80, Put({"\x1C"}), 11, 1, 11, 1, {}},
    {"28 at (25,80) stays", 25, 80, Put({"\x1C"}), 25, 80, 25, 80, {}},
    {"28 on row 25", 25, 1, Put({"\x1C"}), 25, 2, 25, 2, {}},
    {"29 at (25,1) stays", 25, 1, Put({"\x1D"}), 25, 1, 25, 1, {}},
    {"30 on row 25 stays", 25, 9, Put({"\x1E"}), 25, 9, 25, 9, {}},
    {"31 on row 25 stays", 25, 9, Put({"\x1F"}), 25, 9, 25, 9, {}},
    {"29 at (1,1) stays", 1, 1, Put({"\x1D"}), 1, 1, 1, 1, {}},
    {"30 on row 1 stays", 1, 9, Put({"\x1E"}), 1, 9, 1, 9, {}},
    {"31 on row 1", 1, 9, Put({"\x1F"}), 2, 9, 2, 9, {}},
    {"29 at (10,1) to the row above", 10, 1, Put({"\x1D"}), 9, 80, 9, 80, {}},
    {"28 past the end goes to the next row", 10, 1, Put({k80 + "\x1C"}), 11, 1, 11, 1, {}},
    {"28 past the end of row 24 stays", 24, 1, Put({k80 + "\x1C"}), 24, 81, 24, 1, {{1, 80, 'a'}}},
    {"29 past the end goes to column 80", 10, 1, Put({k80 + "\x1D"}), 10, 80, 10, 80, {}},
    {"30 past the end keeps column 81", 10, 1, Put({k80 + "\x1E"}), 9, 81, 10, 1, {}},
    {"31 past the end keeps column 81", 10, 1, Put({k80 + "\x1F"}), 11, 81, 12, 1, {}},
    {"bell does not move", 10, 5, Put({"\a"}), 10, 5, 10, 5, {{10, 5, 'j'}}},

    // PutGlyphs: every byte a glyph, deferred wrap, no fit rule.
    {"glyphs store control codes",
     5,
     3,
     [](TextScreen& s) { s.PutGlyphs("\r\t\a\x1C\f"); },
     5,
     8,
     5,
     8,
     {{5, 3, 13}, {5, 4, 9}, {5, 5, 7}, {5, 6, 28}, {5, 7, 12}, {5, 8, 'e'}, {6, 1, 'f'}}},
    {"glyphs at column 79 are not moved by a fit rule",
     5,
     79,
     [](TextScreen& s) { s.PutGlyphs("AB"); },
     5,
     81,
     6,
     1,
     {{5, 79, 'A'}, {5, 80, 'B'}, {6, 1, 'f'}}},
    {"glyphs past column 80 of row 24 scroll",
     24,
     80,
     [](TextScreen& s) { s.PutGlyphs("AB"); },
     24,
     2,
     24,
     2,
     {{1, 80, 'b'}, {23, 80, 'A'}, {24, 1, 'B'}, {24, 2, ' '}, {25, 1, 'y'}}},
};

class WriteTest : public ::testing::TestWithParam<WriteCase> {};

// Runs one table row. The raw cursor, the reported cursor and the frame's cursor are checked
// separately because a pending wrap makes all three differ: after 80 characters from (10,1) they
// are (10,81), (11,1) and (10,80).
TEST_P(WriteTest, MovesCursorAndStoresCells) {
  const WriteCase& c = GetParam();
  // The start is (1,1) even for cases on row 25, because a screen constructed on row 25 scrolls
  // before its first operation. Reaching that row with MoveCursor does not scroll.
  TextScreen screen(MarkedPage(), 1, 1);
  screen.MoveCursor(c.row, c.col);
  c.act(screen);
  EXPECT_EQ(screen.rawCursorRow(), c.rawRow);
  EXPECT_EQ(screen.rawCursorCol(), c.rawCol);
  EXPECT_EQ(screen.CursorRow(), c.reportRow);
  EXPECT_EQ(screen.CursorCol(), c.reportCol);
  const Frame frame = screen.TakeFrame();
  EXPECT_EQ(frame.cursorRow, c.rawRow);
  // The frame keeps the raw row but has no column 81, so a pending wrap is drawn on the last
  // column: min(81, 80) is 80.
  EXPECT_EQ(frame.cursorCol, std::min(c.rawCol, kCols));
  for (const Probe& p : c.probes) {
    EXPECT_EQ(screen.CellChar(p.row, p.col), p.ch) << "at (" << p.row << "," << p.col << ")";
  }
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, so each other
// character becomes '_': "29 at (1,1) stays" turns into "29_at__1_1__stays". The cast to unsigned
// char is needed because isalnum is undefined for negative values.
std::string CaseName(const ::testing::TestParamInfo<WriteCase>& param) {
  std::string name;
  for (const char* p = param.param.name; *p != '\0'; ++p) {
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(TextScreen, WriteTest, ::testing::ValuesIn(kWriteCases), CaseName);

// Tries all 256 byte values. A control code must not end up as a glyph in the cell where the
// cursor stood; any other byte must be stored unchanged and move the cursor one column.
TEST(TextScreenTest, EveryByteOutsideTheControlCodesIsStoredAsItsGlyph) {
  const std::vector<int> controls = {7, 9, 10, 11, 12, 13, 28, 29, 30, 31};
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    // A fresh screen for each code, since some codes clear the page or move the cursor.
    TextScreen screen(MarkedPage(), 1, 1);
    screen.MoveCursor(2, 2);
    // The count-and-character constructor makes code 0 a text of one byte; built from a C string
    // it would be empty.
    screen.PutText(std::string(1, static_cast<char>(code)));
    const bool control = std::find(controls.begin(), controls.end(), code) != controls.end();
    // Read from the page itself, because CellChar reports a stored 0 as 32 and would hide what was
    // really written.
    const Cell stored = screen.page(0)[static_cast<std::size_t>(CellOffset(2, 2))];
    if (control) {
      EXPECT_NE(stored.ch, code);
    } else {
      EXPECT_EQ(stored.ch, code);
      EXPECT_EQ(screen.rawCursorCol(), 3);
      EXPECT_EQ(screen.CellChar(2, 2), code == 0 ? 32 : code);
    }
  }
}

TEST(TextScreenTest, GlyphsRingNoBellAndTakeTheCurrentAttribute) {
  TextScreen screen(BlankPage(), 1, 1);
  screen.SetColors(14, 1);
  screen.PutGlyphs("\a");
  EXPECT_EQ(screen.TakeFrame().bells, 0);
  EXPECT_EQ(screen.CellChar(1, 1), 7);
  // Foreground 14 plus 16 times background 1 is 30, or 0x1E.
  EXPECT_EQ(screen.CellAttr(1, 1), 0x1E);
}

struct AttrCase {
  int foreground;
  int background;
  int attr;
};

// The expected byte is the foreground's low four bits, plus 16 times the background's low three
// bits, plus 128 when the foreground is 16 or more. For 23 on 9 that is 7 + 16 + 128 = 151.
TEST(TextScreenTest, AttributeRuleReadsBack) {
  const AttrCase cases[] = {{15, 12, 79}, {31, 0, 143}, {7, 0, 7},   {0, 15, 112},
                            {16, 7, 240}, {23, 9, 151}, {14, 1, 30}, {1, 8, 1}};
  TextScreen screen(BlankPage(), 1, 1);
  for (const AttrCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.foreground << " on " << c.background);
    screen.SetColors(c.foreground, c.background);
    EXPECT_EQ(screen.attribute(), c.attr);
    EXPECT_EQ(screen.foreground(), c.foreground);
    // The attribute alone cannot give this back: background 12 goes into it as 4, and 8 as 0. The
    // screen therefore has to keep the colours as they were set.
    EXPECT_EQ(screen.background(), c.background);
    screen.MoveCursor(3, 3);
    screen.PutText("A");
    EXPECT_EQ(screen.CellAttr(3, 3), c.attr);
    EXPECT_EQ(screen.CellChar(3, 3), 65);
  }
  // Cells already written keep the attribute they were written with.
  screen.SetColors(2, 0);
  // The last pair of the loop, 1 on 8, left attribute 1 here; picking up the new colours would
  // make it 2.
  EXPECT_EQ(screen.CellAttr(3, 3), 1);
}

// Both ways of clearing must do the same: home the cursor and blank the whole page, including row
// 25, which scrolling leaves alone. The cursor starts on (25,40) and the colours give attribute 1
// instead of the initial 7, so neither result can be left over from the start.
TEST(TextScreenTest, ClearingBlanksEveryRowInTheCurrentAttribute) {
  const std::function<void(TextScreen&)> clears[] = {
      [](TextScreen& s) { s.ClearScreen(); },
      [](TextScreen& s) { s.PutText("\f"); },
  };
  for (const auto& clear : clears) {
    TextScreen screen(MarkedPage(), 1, 1);
    screen.MoveCursor(25, 40);
    screen.SetColors(1, 0);
    clear(screen);
    EXPECT_EQ(screen.rawCursorRow(), 1);
    EXPECT_EQ(screen.rawCursorCol(), 1);
    for (int row = 1; row <= kRows; ++row) {
      for (int col = 1; col <= kCols; ++col) {
        // ASSERT ends the test at the first wrong cell; EXPECT could report up to 2000 of them for
        // each way of clearing.
        ASSERT_EQ(screen.CellAttr(row, col), 1) << row << "," << col;
        ASSERT_EQ(screen.CellChar(row, col), 32) << row << "," << col;
      }
    }
  }
}

// Colours 4 on 2 give 4 + 2 * 16 = 0x24, which tells newly made blanks from the page's original
// ones with attribute 7.
TEST(TextScreenTest, ScrollAndTabBlanksUseTheCurrentAttribute) {
  TextScreen screen(BlankPage(), 1, 1);
  screen.SetColors(4, 2);
  screen.MoveCursor(24, 1);
  // The break on row 24 scrolls: the old row 24 moves to 23 with its attribute, the new row 24
  // takes the current one, and row 25 is not touched.
  screen.PutLine("");
  EXPECT_EQ(screen.CellAttr(24, 1), 0x24);
  EXPECT_EQ(screen.CellAttr(24, 80), 0x24);
  EXPECT_EQ(screen.CellAttr(23, 80), 7);
  EXPECT_EQ(screen.CellAttr(25, 80), 7);
  screen.MoveCursor(5, 1);
  // A tab from column 1 blanks columns 1 to 8 and stops on 9, so column 9 must keep its old
  // attribute.
  screen.PutText("\t");
  EXPECT_EQ(screen.CellAttr(5, 1), 0x24);
  EXPECT_EQ(screen.CellAttr(5, 8), 0x24);
  EXPECT_EQ(screen.CellAttr(5, 9), 7);
}

// Follows two cursors through page switches. Page 0's stays at (5,6) while page 1 is written, and
// page 1's stays at (1,3) after "ZZ" while page 0 is active.
TEST(TextScreenTest, SelectPagesWritesOneAndShowsAnother) {
  TextScreen screen(MarkedPage(), 1, 1);
  screen.MoveCursor(5, 6);
  // A copy by value; a reference to page 0 would later be compared with itself and match whatever
  // had happened.
  const PageCells shown = screen.page(0);
  screen.SelectPages(1, 0);
  EXPECT_EQ(screen.rawCursorRow(), 1);  // page 1's own cursor
  EXPECT_EQ(screen.rawCursorCol(), 1);
  screen.PutText("ZZ");
  EXPECT_EQ(screen.CellChar(1, 1), 'Z');  // reads the active page
  EXPECT_EQ(screen.page(0), shown);
  EXPECT_EQ(screen.page(1)[0].ch, 'Z');
  Frame frame = screen.TakeFrame();
  // Compares addresses, not contents: a frame refers to the shown page instead of carrying a copy
  // of it.
  EXPECT_EQ(frame.cells, &screen.page(0));
  EXPECT_EQ(frame.cursorRow, 5);  // the shown page's own cursor
  EXPECT_EQ(frame.cursorCol, 6);

  screen.CopyPage(1, 0);
  EXPECT_EQ(screen.page(0), screen.page(1));
  EXPECT_EQ(screen.rawCursorCol(), 3);  // copying moves no cursor

  screen.SelectPages(0, 0);
  EXPECT_EQ(screen.rawCursorRow(), 5);
  EXPECT_EQ(screen.rawCursorCol(), 6);
  screen.SelectPages(1, 1);
  EXPECT_EQ(screen.rawCursorRow(), 1);
  EXPECT_EQ(screen.rawCursorCol(), 3);
  frame = screen.TakeFrame();
  EXPECT_EQ(frame.cells, &screen.page(1));
  EXPECT_EQ(frame.cursorCol, 3);
}

// The pending column 81 has to survive a page switch. While page 2 is active the frame clamps it
// to 80 for display only, and on return the raw column is 81 again and reads as row 8.
TEST(TextScreenTest, SavedPendingWrapIsShownOnColumn80) {
  TextScreen screen(BlankPage(), 1, 1);
  screen.MoveCursor(7, 1);
  screen.PutText(k80);
  screen.SelectPages(2, 0);
  const Frame frame = screen.TakeFrame();
  EXPECT_EQ(frame.cursorRow, 7);
  EXPECT_EQ(frame.cursorCol, 80);
  screen.SelectPages(0, 0);
  EXPECT_EQ(screen.rawCursorCol(), 81);
  EXPECT_EQ(screen.CursorRow(), 8);
}

TEST(TextScreenTest, CopyPageCopiesCellsOnly) {
  TextScreen screen(MarkedPage(), 1, 1);
  screen.CopyPage(0, 2);
  EXPECT_EQ(screen.page(2), screen.page(0));
  const PageCells before = screen.page(2);
  const std::uint64_t revision = screen.revision();
  // Copying a page onto itself is accepted but changes nothing visible, so the revision must not
  // advance.
  screen.CopyPage(2, 2);
  EXPECT_EQ(screen.page(2), before);
  EXPECT_EQ(screen.revision(), revision);
}

TEST(TextScreenTest, SparePagesStartBlank) {
  const TextScreen screen(MarkedPage(), 1, 1);
  for (int page = 1; page < kPageCount; ++page)
    EXPECT_EQ(screen.page(page), BlankPage());
}

TEST(TextScreenTest, StartStateAndFrame) {
  TextScreen screen(MarkedPage(), 12, 34);
  EXPECT_EQ(screen.CursorRow(), 12);
  EXPECT_EQ(screen.CursorCol(), 34);
  EXPECT_EQ(screen.attribute(), 7);
  EXPECT_EQ(screen.activePage(), 0);
  EXPECT_EQ(screen.visualPage(), 0);
  EXPECT_EQ(screen.page(0), MarkedPage());
  const Frame frame = screen.TakeFrame();
  EXPECT_FALSE(frame.cursorVisible);
  EXPECT_EQ(frame.cursorRow, 12);
  EXPECT_EQ(frame.cursorCol, 34);
  EXPECT_EQ(frame.bells, 0);
}

// The start cursor on row 25 reads as row 24; whichever operation comes first
// (a refused one aside) finds rows 1-24 scrolled up once and row 25 untouched.
TEST(TextScreenTest, StartOnRow25ScrollsBeforeTheFirstOperation) {
  // Besides writes, the list holds the cell reads and calls that otherwise change little, such as
  // PutText("") and copying page 0 onto itself, since each counts as a first operation.
  const std::function<void(TextScreen&)> firsts[] = {
      [](TextScreen& s) { s.SetColors(1, 0); },   [](TextScreen& s) { s.CellChar(1, 1); },
      [](TextScreen& s) { s.CellAttr(1, 1); },    [](TextScreen& s) { s.MoveCursor(24, 9); },
      [](TextScreen& s) { s.SetCursorShape(1); }, [](TextScreen& s) { s.PutText(""); },
      [](TextScreen& s) { s.CopyPage(0, 0); },    [](TextScreen& s) { s.SelectPages(0, 0); },
  };
  for (std::size_t i = 0; i < std::size(firsts); ++i) {
    SCOPED_TRACE(i);
    TextScreen screen(MarkedPage(), 25, 9);
    EXPECT_EQ(screen.CursorRow(), 24);
    EXPECT_EQ(screen.CursorCol(), 9);
    // CursorRow, CursorCol and page do not set off the scroll, so the cells are still as they were
    // passed in.
    EXPECT_EQ(screen.page(0), MarkedPage());
    // Row 0 is refused, and a refused call must leave the scroll pending.
    EXPECT_THROW(screen.MoveCursor(0, 1), Failure);
    EXPECT_EQ(screen.page(0), MarkedPage());

    firsts[i](screen);
    EXPECT_EQ(screen.CellChar(1, 80), 'b');
    EXPECT_EQ(screen.CellChar(23, 80), 'x');
    EXPECT_EQ(screen.CellChar(24, 80), ' ');
    EXPECT_EQ(screen.CellAttr(24, 80), 7);
    EXPECT_EQ(screen.CellChar(25, 80), 'y');
    EXPECT_EQ(screen.CellChar(1, 80), 'b');  // once only
    EXPECT_EQ(screen.rawCursorRow(), 24);
  }
}

TEST(TextScreenTest, StartOnRow24DoesNotScroll) {
  TextScreen screen(MarkedPage(), 24, 9);
  EXPECT_EQ(screen.CellChar(1, 80), 'a');
  EXPECT_EQ(screen.CursorRow(), 24);
}

// Arguments are visibility, start and stop. Leaving out both start and stop keeps the shape, while
// giving a start alone replaces the old stop as well: after 2 to 5, a start of 31 gives 31 to 31.
TEST(TextScreenTest, CursorShapeAndVisibility) {
  TextScreen screen(BlankPage(), 1, 1);
  EXPECT_EQ(screen.shapeStart(), 7);
  EXPECT_EQ(screen.shapeStop(), 8);
  screen.SetCursorShape(1, 2, 5);
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_EQ(screen.shapeStart(), 2);
  EXPECT_EQ(screen.shapeStop(), 5);
  screen.SetCursorShape(0);  // visibility alone keeps the shape
  EXPECT_FALSE(screen.cursorVisible());
  EXPECT_EQ(screen.shapeStart(), 2);
  EXPECT_EQ(screen.shapeStop(), 5);
  screen.SetCursorShape(1, 31);  // a start alone is also the stop
  EXPECT_EQ(screen.shapeStart(), 31);
  EXPECT_EQ(screen.shapeStop(), 31);
  screen.MoveCursor(3, 4);  // moving keeps visibility and shape
  const Frame frame = screen.TakeFrame();
  EXPECT_TRUE(frame.cursorVisible);
  EXPECT_EQ(frame.shapeStart, 31);
  EXPECT_EQ(frame.shapeStop, 31);
}

// With the wrap pending on row 24 the next character would scroll the page. Moving the cursor
// drops the wrap, so 'Q' is stored at (25,80) and row 1 still shows 'a'.
TEST(TextScreenTest, MoveCursorEndsAPendingWrap) {
  TextScreen screen(MarkedPage(), 1, 1);
  screen.MoveCursor(24, 1);
  screen.PutText(k80);
  screen.MoveCursor(25, 80);  // the last cell is a legal place
  screen.PutText("Q");
  EXPECT_EQ(screen.CellChar(25, 80), 'Q');
  EXPECT_EQ(screen.CellChar(1, 80), 'a');
}

TEST(TextScreenTest, BellsGoToTheNextFrameOnly) {
  TextScreen screen(BlankPage(), 1, 1);
  screen.PutText("\a\a");
  screen.RingBell();
  // Read after the ringing, which itself advances the revision; what is tested is that taking
  // frames does not.
  const std::uint64_t revision = screen.revision();
  EXPECT_EQ(screen.TakeFrame().bells, 3);
  EXPECT_EQ(screen.TakeFrame().bells, 0);
  EXPECT_EQ(screen.revision(), revision);
}

// Covers changes that alter no cell as well: code 28 only steps the cursor from column 1 to 2, and
// copying one blank page over another still counts. The check asks for a greater revision, not for
// a fixed step.
TEST(TextScreenTest, EveryVisibleChangeAdvancesTheRevision) {
  const std::function<void(TextScreen&)> changes[] = {
      [](TextScreen& s) { s.MoveCursor(2, 2); }, [](TextScreen& s) { s.SetCursorShape(1); },
      [](TextScreen& s) { s.PutText("\x1C"); },  [](TextScreen& s) { s.PutText("A"); },
      [](TextScreen& s) { s.PutLine(""); },      [](TextScreen& s) { s.ClearScreen(); },
      [](TextScreen& s) { s.CopyPage(1, 0); },   [](TextScreen& s) { s.SelectPages(0, 1); },
      [](TextScreen& s) { s.RingBell(); },
  };
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(i);
    TextScreen screen(BlankPage(), 1, 1);
    const std::uint64_t before = screen.revision();
    changes[i](screen);
    EXPECT_GT(screen.revision(), before);
  }
}

// The whole observable state, to show that a refused call changed nothing.
struct Snapshot {
  std::array<PageCells, kPageCount> pages;
  // Members are initialised in the order they are declared, so frame has to stay last: TakeFrame
  // changes the screen, and the other values should be read before it.
  int rawRow, rawCol, row, col, foreground, background, attribute, active, visual;
  bool visible;
  int shapeStart, shapeStop;
  std::uint64_t revision;
  // Its cells pointer refers to a page of the constructor's parameter, which is gone once the
  // constructor returns, so it must not be followed. The pages array holds the cells by value
  // instead.
  Frame frame;

  explicit Snapshot(TextScreen screen)  // a copy, so TakeFrame leaves the original's bells
      : rawRow(screen.rawCursorRow()),
        rawCol(screen.rawCursorCol()),
        row(screen.CursorRow()),
        col(screen.CursorCol()),
        foreground(screen.foreground()),
        background(screen.background()),
        attribute(screen.attribute()),
        active(screen.activePage()),
        visual(screen.visualPage()),
        visible(screen.cursorVisible()),
        shapeStart(screen.shapeStart()),
        shapeStop(screen.shapeStop()),
        revision(screen.revision()),
        frame(screen.TakeFrame()) {
    for (int n = 0; n < kPageCount; ++n)
      pages[static_cast<std::size_t>(n)] = screen.page(n);
  }
};

// Compares the cells through pages and leaves out frame.cells, which points into a different copy
// in each snapshot. EXPECT lets one run list every field that differs.
void ExpectSame(const Snapshot& a, const Snapshot& b) {
  EXPECT_EQ(a.pages, b.pages);
  EXPECT_EQ(a.rawRow, b.rawRow);
  EXPECT_EQ(a.rawCol, b.rawCol);
  EXPECT_EQ(a.row, b.row);
  EXPECT_EQ(a.col, b.col);
  EXPECT_EQ(a.foreground, b.foreground);
  EXPECT_EQ(a.background, b.background);
  EXPECT_EQ(a.attribute, b.attribute);
  EXPECT_EQ(a.active, b.active);
  EXPECT_EQ(a.visual, b.visual);
  EXPECT_EQ(a.visible, b.visible);
  EXPECT_EQ(a.shapeStart, b.shapeStart);
  EXPECT_EQ(a.shapeStop, b.shapeStop);
  EXPECT_EQ(a.revision, b.revision);
  EXPECT_EQ(a.frame.cursorRow, b.frame.cursorRow);
  EXPECT_EQ(a.frame.cursorCol, b.frame.cursorCol);
  EXPECT_EQ(a.frame.bells, b.frame.bells);
}

struct BadCall {
  const char* name;
  std::function<void(TextScreen&)> call;
};

const BadCall kBadCalls[] = {
    {"SetColors(32, 0)", [](TextScreen& s) { s.SetColors(32, 0); }},
    {"SetColors(-1, 0)", [](TextScreen& s) { s.SetColors(-1, 0); }},
    {"SetColors(0, 16)", [](TextScreen& s) { s.SetColors(0, 16); }},
    {"SetColors(0, -1)", [](TextScreen& s) { s.SetColors(0, -1); }},
    {"MoveCursor(0, 1)", [](TextScreen& s) { s.MoveCursor(0, 1); }},
    {"MoveCursor(26, 1)", [](TextScreen& s) { s.MoveCursor(26, 1); }},
    {"MoveCursor(1, 0)", [](TextScreen& s) { s.MoveCursor(1, 0); }},
    {"MoveCursor(24, 81)", [](TextScreen& s) { s.MoveCursor(24, 81); }},
    {"MoveCursor(-3, 5)", [](TextScreen& s) { s.MoveCursor(-3, 5); }},
    {"SetCursorShape(2)", [](TextScreen& s) { s.SetCursorShape(2); }},
    {"SetCursorShape(-1)", [](TextScreen& s) { s.SetCursorShape(-1); }},
    {"SetCursorShape(1, 32)", [](TextScreen& s) { s.SetCursorShape(1, 32); }},
    {"SetCursorShape(1, -1)", [](TextScreen& s) { s.SetCursorShape(1, -1); }},
    {"SetCursorShape(1, 7, 32)", [](TextScreen& s) { s.SetCursorShape(1, 7, 32); }},
    {"SetCursorShape(1, 7, -1)", [](TextScreen& s) { s.SetCursorShape(1, 7, -1); }},
    {"SetCursorShape(1, none, 8)", [](TextScreen& s) { s.SetCursorShape(1, std::nullopt, 8); }},
    {"SetCursorShape(2, 7, 8)", [](TextScreen& s) { s.SetCursorShape(2, 7, 8); }},
    {"CellChar(0, 1)", [](TextScreen& s) { s.CellChar(0, 1); }},
    {"CellChar(26, 1)", [](TextScreen& s) { s.CellChar(26, 1); }},
    {"CellChar(1, 0)", [](TextScreen& s) { s.CellChar(1, 0); }},
    {"CellChar(1, 81)", [](TextScreen& s) { s.CellChar(1, 81); }},
    {"CellAttr(0, 80)", [](TextScreen& s) { s.CellAttr(0, 80); }},
    {"CellAttr(25, 81)", [](TextScreen& s) { s.CellAttr(25, 81); }},
    {"CopyPage(4, 0)", [](TextScreen& s) { s.CopyPage(4, 0); }},
    {"CopyPage(0, 4)", [](TextScreen& s) { s.CopyPage(0, 4); }},
    {"CopyPage(-1, 0)", [](TextScreen& s) { s.CopyPage(-1, 0); }},
    {"CopyPage(4, 4)", [](TextScreen& s) { s.CopyPage(4, 4); }},
    {"SelectPages(4, 0)", [](TextScreen& s) { s.SelectPages(4, 0); }},
    {"SelectPages(0, 4)", [](TextScreen& s) { s.SelectPages(0, 4); }},
    {"SelectPages(0, -1)", [](TextScreen& s) { s.SelectPages(0, -1); }},
};

// A screen in a state worth disturbing: a pending wrap on the active page 1,
// page 0 on display with a saved cursor, odd colours and shape, a bell rung.
TextScreen BusyScreen() {
  // The order builds the state: page 0's cursor is set to (6,7) before the switch so that it is
  // saved with that page, and the colours and the 80 characters come after it so that the wrap
  // stays pending on page 1 at (10,81).
  TextScreen screen(MarkedPage(), 1, 1);
  screen.SetCursorShape(1, 2, 5);
  screen.MoveCursor(6, 7);
  screen.CopyPage(0, 1);
  screen.SelectPages(1, 0);
  // Both values exceed what the attribute can hold, so a refused call that rebuilt the colours
  // from the attribute would show up.
  screen.SetColors(19, 9);
  screen.MoveCursor(10, 1);
  screen.PutText(k80);
  screen.RingBell();
  return screen;
}

// Runs each refused call on a new screen of both kinds, so one call cannot hide the effect of
// another. An exception of any other type is not caught here and fails the test.
TEST(TextScreenTest, RefusedCallsReportCode5AndChangeNothing) {
  const std::function<TextScreen()> screens[] = {
      BusyScreen, [] { return TextScreen(MarkedPage(), 25, 9); },  // start scroll still pending
  };
  for (const auto& make : screens) {
    for (const BadCall& bad : kBadCalls) {
      SCOPED_TRACE(bad.name);
      TextScreen screen = make();
      // The snapshot works on a copy, so the bell and the pending start scroll of the screen under
      // test are still there when the call is made.
      const Snapshot before(screen);
      try {
        bad.call(screen);
        // Records the failure without leaving the loop, so the state is still compared and the
        // remaining calls still run.
        ADD_FAILURE() << "accepted";
      } catch (const Failure& failure) {
        EXPECT_EQ(failure.code(), 5);
      }
      ExpectSame(before, Snapshot(screen));
    }
  }
}

}  // namespace
}  // namespace glyphsmith::console
