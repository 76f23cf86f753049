#include "editor/key_dispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/paste_keys.h"
#include "editor/editor_fixture.h"
#include "errors/failure.h"

namespace glyphsmith::testing {
namespace {

using DispatchKeyTest = EditorTest;

std::string Code(int c) {
  return std::string(1, static_cast<char>(c));
}

struct MoveCase {
  const char* name;
  std::string key;
  Position from;
  Position to;
  Position mark;  // arrows move before the mark is taken, Backspace after
};

// Cursor keys never write and never record, in typing mode as well.
TEST_F(DispatchKeyTest, CursorKeysMoveAndWrapWithoutDrawingInBothModes) {
  const std::vector<MoveCase> cases = {
      {"up", key::kUp, {10, 5}, {9, 5}, {9, 5}},
      {"up wraps", key::kUp, {1, 5}, {24, 5}, {24, 5}},
      {"down", key::kDown, {3, 3}, {4, 3}, {4, 3}},
      {"down wraps", key::kDown, {24, 7}, {1, 7}, {1, 7}},
      {"left", key::kLeft, {6, 2}, {6, 1}, {6, 1}},
      {"left wraps in the row", key::kLeft, {6, 1}, {6, 80}, {6, 80}},
      {"right", key::kRight, {6, 5}, {6, 6}, {6, 6}},
      {"right wraps in the row", key::kRight, {6, 80}, {6, 1}, {6, 1}},
      {"backspace", key::kBackspace, {5, 9}, {5, 8}, {5, 9}},
      {"backspace to the row above", key::kBackspace, {5, 1}, {4, 80}, {5, 1}},
      {"backspace at the first cell", key::kBackspace, {1, 1}, {1, 1}, {1, 1}},
  };
  for (int typing : {0, 1}) {
    for (const MoveCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (typing == 1 ? ", typing" : ""));
      state().pen.typing = static_cast<std::int16_t>(typing);
      MoveTo(c.from.row, c.from.col);
      const console::PageCells before = Screen();
      const Canvas canvasBefore = canvas();
      Dispatch(c.key);
      EXPECT_EQ(Cursor(), c.to);
      EXPECT_EQ(state().cursorMark, c.mark);
      EXPECT_TRUE(Screen() == before) << "the screen changed";
      EXPECT_EQ(canvas().glyphs, canvasBefore.glyphs);
      EXPECT_EQ(canvas().foreCodes, canvasBefore.foreCodes);
      EXPECT_EQ(state().pen.typing, typing);
    }
  }
}

TEST_F(DispatchKeyTest, StampsWriteInPenColoursAndAreRecorded) {
  struct StampCase {
    std::string key;
    int glyph;
  };
  const std::vector<StampCase> cases = {
      {"a", 223}, {"A", 223}, {"z", 220}, {"Z", 220}, {"q", 176},
      {"Q", 176}, {"w", 177}, {"W", 177}, {"e", 178}, {"E", 178},
      {"r", 219}, {"R", 219}, {"c", 5},   {"C", 5},   {" ", 32},
  };
  state().pen = {12, 3, 5, 0};
  for (const StampCase& c : cases) {
    SCOPED_TRACE("key " + c.key);
    MoveTo(5, 10);
    Dispatch(c.key);
    EXPECT_EQ(Char(5, 10), c.glyph);
    EXPECT_EQ(Attr(5, 10), AttrOf(12, 3));
    EXPECT_EQ(StoredGlyph(5, 10), c.glyph);
    EXPECT_EQ(ForeCode(5, 10), 112);
    EXPECT_EQ(BackCode(5, 10), 103);
    EXPECT_EQ(Cursor(), (Position{5, 11}));
    EXPECT_EQ(state().cursorMark, (Position{5, 10}));
    EXPECT_EQ(state().activityLabel, "checking key input");
  }
}

TEST_F(DispatchKeyTest, KeysThatMatchNothingOnlySetColoursLabelAndMark) {
  for (const std::string& k :
       {std::string("y"), std::string("1"), key::kF5, key::Extended(71), key::Extended(83)}) {
    SCOPED_TRACE(::testing::PrintToString(k));
    MoveTo(8, 30);
    console_.SetColors(3, 4);
    state().cursorMark = {1, 1};
    const console::PageCells before = Screen();
    const std::string glyphsBefore = canvas().glyphs;
    Dispatch(k);
    EXPECT_TRUE(Screen() == before) << "the screen changed";
    EXPECT_EQ(canvas().glyphs, glyphsBefore);
    EXPECT_EQ(Cursor(), (Position{8, 30}));
    EXPECT_EQ(state().cursorMark, (Position{8, 30}));
    EXPECT_EQ(console_.screen().foreground(), 1);
    EXPECT_EQ(console_.screen().background(), 0);
    EXPECT_EQ(state().activityLabel, "checking key input");
  }
}

// In typing mode the command letters are typed as they are; Enter ends the
// mode without being typed, and afterwards the letters are commands again.
TEST_F(DispatchKeyTest, TypingModeTypesCommandLettersAndEnterEndsIt) {
  state().pen.foreground = 14;
  state().pen.background = 2;
  MoveTo(3, 7);
  Dispatch("t");
  EXPECT_EQ(state().pen.typing, 1);
  EXPECT_EQ(Char(25, 40), 'T');
  EXPECT_EQ(Attr(25, 40), AttrOf(14, 1));
  EXPECT_EQ(Cursor(), (Position{3, 7}));

  const std::string typed = "astgbcSX q";
  for (char c : typed)
    Dispatch(std::string(1, c));
  for (int i = 0; i < static_cast<int>(typed.size()); ++i) {
    SCOPED_TRACE("typed position " + std::to_string(i));
    EXPECT_EQ(Char(3, 7 + i), static_cast<unsigned char>(typed[static_cast<std::size_t>(i)]));
    EXPECT_EQ(Attr(3, 7 + i), AttrOf(14, 2));
    EXPECT_EQ(StoredGlyph(3, 7 + i), Char(3, 7 + i));
    EXPECT_EQ(ForeCode(3, 7 + i), 114);
    EXPECT_EQ(BackCode(3, 7 + i), 102);
  }
  // A letter run as its command as well (t, g, b) would put the cursor back on
  // its mark, and the next letter would overwrite it.
  const Position end{3, static_cast<std::int16_t>(7 + typed.size())};
  EXPECT_EQ(Cursor(), end);
  EXPECT_EQ(state().pen.foreground, 14) << "a typed g must not pick colours";
  EXPECT_EQ(Char(25, 41), 223);
  EXPECT_EQ(Attr(25, 41), AttrOf(1, 0)) << "the swatch must not change";

  const console::PageCells beforeEnter = Screen();
  Dispatch(key::kEnter);
  EXPECT_EQ(state().pen.typing, 0);
  EXPECT_EQ(Char(25, 40), ' ');
  EXPECT_EQ(Attr(25, 40), AttrOf(14, 1));
  EXPECT_EQ(Cursor(), end);
  for (int col = 1; col <= 80; ++col) {
    EXPECT_EQ(CellAt(Screen(), 3, col), CellAt(beforeEnter, 3, col))
        << "Enter wrote into row 3 at column " << col;
  }

  Dispatch("a");
  EXPECT_EQ(Char(end.row, end.col), 223);
}

TEST_F(DispatchKeyTest, EnterOutsideTypingModeChangesNothingOnScreen) {
  MoveTo(4, 4);
  const console::PageCells before = Screen();
  const Canvas canvasBefore = canvas();
  Dispatch(key::kEnter);
  EXPECT_TRUE(Screen() == before);
  EXPECT_EQ(Cursor(), (Position{4, 4}));
  EXPECT_EQ(state().pen.typing, 0);
  EXPECT_EQ(canvas().glyphs, canvasBefore.glyphs);
  EXPECT_EQ(canvas().foreCodes, canvasBefore.foreCodes) << "Enter recorded a cell";
  EXPECT_EQ(canvas().backCodes, canvasBefore.backCodes);
}

TEST_F(DispatchKeyTest, EitherCaseOfTStartsTypingModeWithoutWriting) {
  for (const std::string k : {"t", "T"}) {
    SCOPED_TRACE(k);
    state().pen.typing = 0;
    DrawStatusLine(console_, state().pen);
    MoveTo(6, 6);
    const Canvas canvasBefore = canvas();
    Dispatch(k);
    EXPECT_EQ(state().pen.typing, 1);
    EXPECT_EQ(Char(25, 40), 'T');
    EXPECT_EQ(Char(6, 6), ' ');
    EXPECT_EQ(canvas().glyphs, canvasBefore.glyphs);
    EXPECT_EQ(Cursor(), (Position{6, 6}));
  }
}

// A typed control code acts as the console says; the cell at the mark is
// recorded as the screen then shows it, with the pen colours.
TEST_F(DispatchKeyTest, TypedControlCodesAreRecordedAsTheScreenShowsThem) {
  struct ControlCase {
    int code;
    Position cursorAfter;
    int shownAtMark;
  };
  const std::vector<ControlCase> cases = {
      {28, {3, 6}, 219},  // cursor right, nothing written
      {29, {3, 4}, 219},  // cursor left
      {31, {4, 5}, 219},  // cursor down
      {10, {4, 1}, 219},  // line break
      {7, {3, 5}, 219},   // bell
      {9, {3, 9}, 32},    // blanks up to the next tab stop
      {12, {1, 1}, 32},   // clears the screen
  };
  for (const ControlCase& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code));
    state().pen = {1, 0, 4, 0};
    MoveTo(3, 5);
    Dispatch("r");  // 219 in 1 on 0
    MoveTo(3, 5);
    state().pen = {14, 2, 4, 1};
    Dispatch(Code(c.code));
    EXPECT_EQ(Cursor(), c.cursorAfter);
    EXPECT_EQ(Char(3, 5), c.shownAtMark);
    EXPECT_EQ(StoredGlyph(3, 5), c.shownAtMark);
    EXPECT_EQ(ForeCode(3, 5), 114);
    EXPECT_EQ(BackCode(3, 5), 102);
    EXPECT_EQ(StoredGlyph(3, 6), ' ');
    EXPECT_EQ(ForeCode(3, 6), 107) << "only the cell at the mark is recorded";
  }
}

TEST_F(DispatchKeyTest, StampInColumnEightyLeavesTheCursorOnTheNextRow) {
  MoveTo(7, 80);
  Dispatch("a");
  EXPECT_EQ(Char(7, 80), 223);
  EXPECT_EQ(Cursor(), (Position{8, 1}));
  Dispatch(key::kRight);
  EXPECT_EQ(Cursor(), (Position{8, 2}));
  EXPECT_EQ(Char(8, 1), ' ');
}

// After a write in column 80 the wrap is pending: the cursor is seen on
// column 80 but stands on column 1 of the next row, and the next key works
// from there. Enter puts the cursor there for the eye as well.
TEST_F(DispatchKeyTest, KeysRightAfterAWriteInColumnEightyStartOnTheNextRow) {
  struct Case {
    const char* name;
    std::string key;
    Position cursor;
    Position mark;
    int glyphAt81;  // shown in (8, 1) afterwards
  };
  const std::vector<Case> cases = {
      {"right", key::kRight, {8, 2}, {8, 2}, ' '},
      {"left wraps within the next row", key::kLeft, {8, 80}, {8, 80}, ' '},
      {"up", key::kUp, {7, 1}, {7, 1}, ' '},
      {"down", key::kDown, {9, 1}, {9, 1}, ' '},
      {"backspace goes back to column 80", key::kBackspace, {7, 80}, {8, 1}, ' '},
      {"a stamp", "z", {8, 2}, {8, 1}, 220},
      {"enter", key::kEnter, {8, 1}, {8, 1}, ' '},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCanvas(canvas());
    console_.ClearScreen();
    MoveTo(7, 80);
    Dispatch("a");
    Dispatch(c.key);
    EXPECT_EQ(Cursor(), c.cursor);
    EXPECT_EQ(state().cursorMark, c.mark);
    EXPECT_EQ(Char(8, 1), c.glyphAt81);
    EXPECT_EQ(StoredGlyph(8, 1), c.glyphAt81);
    EXPECT_EQ(Char(7, 80), 223);
    EXPECT_EQ(StoredGlyph(7, 80), 223);
    if (c.key == key::kEnter) {
      EXPECT_EQ(console_.screen().rawCursorRow(), 8) << "the cursor is still seen on row 7";
    }
  }
}

TEST_F(DispatchKeyTest, TypingAcrossTheRowEndGoesOnInTheNextRow) {
  state().pen.typing = 1;
  MoveTo(7, 79);
  DispatchEach({"x", "y", "z"});
  EXPECT_EQ(Char(7, 79), 'x');
  EXPECT_EQ(Char(7, 80), 'y');
  EXPECT_EQ(Char(8, 1), 'z');
  EXPECT_EQ(StoredGlyph(7, 80), 'y');
  EXPECT_EQ(StoredGlyph(8, 1), 'z');
}

// The last cell of the picture: a write there would leave a pending wrap that
// scrolls the picture on the next write; the cursor is put back instead.
TEST_F(DispatchKeyTest, TheLastCellKeepsBeingOverwrittenAndNothingScrolls) {
  Dispatch("r");  // a mark in (1, 1) that a scroll would lose
  MoveTo(24, 80);
  Dispatch("a");
  EXPECT_EQ(Char(24, 80), 223);
  EXPECT_EQ(console_.screen().rawCursorCol(), 80) << "the wrap must not stay pending";
  EXPECT_EQ(Cursor(), (Position{24, 80}));
  Dispatch("q");
  EXPECT_EQ(Char(24, 80), 176);
  EXPECT_EQ(StoredGlyph(24, 80), 176);
  state().pen.typing = 1;
  DispatchEach({"x", "y"});
  EXPECT_EQ(Char(24, 80), 'y');
  EXPECT_EQ(StoredGlyph(24, 80), 'y');
  EXPECT_EQ(Char(24, 79), ' ');
  EXPECT_EQ(Cursor(), (Position{24, 80}));
  EXPECT_EQ(Char(1, 1), 219) << "the picture scrolled";
  EXPECT_EQ(Char(25, 1), 'G') << "the status line moved";
}

TEST_F(DispatchKeyTest, ColourPickTakesTheStoredColoursAndShowsTheSwatch) {
  struct PickCase {
    const char* name;
    int foreground;  // stored; -1 leaves the cell as start-up made it
    int background;
  };
  const std::vector<PickCase> cases = {
      {"untouched cell", -1, -1},
      {"blinking red on cyan", 20, 3},
      {"bright white on brown", 15, 6},
  };
  for (const PickCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int fg = c.foreground < 0 ? 7 : c.foreground;
    const int bg = c.background < 0 ? 0 : c.background;
    if (c.foreground >= 0) StoreCell(6, 6, 'x', fg, bg);
    state().pen.foreground = 1;
    state().pen.background = 0;
    MoveTo(6, 6);
    const Canvas canvasBefore = canvas();
    const console::Cell brushMark = CellAt(Screen(), 25, 42);
    const console::Cell shown = CellAt(Screen(), 6, 6);
    Dispatch("G");
    EXPECT_EQ(state().pen.foreground, fg);
    EXPECT_EQ(state().pen.background, bg);
    EXPECT_EQ(console_.screen().foreground(), fg);
    EXPECT_EQ(console_.screen().background(), bg);
    EXPECT_EQ(Char(25, 41), 223);
    EXPECT_EQ(Attr(25, 41), AttrOf(fg, bg));
    EXPECT_EQ(CellAt(Screen(), 25, 42), brushMark);
    EXPECT_EQ(CellAt(Screen(), 6, 6), shown) << "the picture changed";
    EXPECT_EQ(canvas().foreCodes, canvasBefore.foreCodes);
    EXPECT_EQ(Cursor(), (Position{6, 6}));
    EXPECT_EQ(state().cursorMark, (Position{6, 6}));
  }
}

TEST_F(DispatchKeyTest, BlinkToggleFlipsTheStoredForegroundAndKeepsThePen) {
  state().pen = {4, 2, 4, 0};
  MoveTo(9, 9);
  Dispatch("r");
  state().pen.foreground = 9;
  state().pen.background = 0;
  const console::Cell swatch = CellAt(Screen(), 25, 41);

  MoveTo(9, 9);
  Dispatch("b");
  EXPECT_EQ(Char(9, 9), 219);
  EXPECT_EQ(Attr(9, 9), AttrOf(20, 2));
  EXPECT_EQ(ForeCode(9, 9), 120);
  EXPECT_EQ(BackCode(9, 9), 102);
  EXPECT_EQ(state().pen.foreground, 9);
  EXPECT_EQ(console_.screen().foreground(), 9);
  EXPECT_EQ(Cursor(), (Position{9, 9}));
  EXPECT_EQ(CellAt(Screen(), 25, 41), swatch);

  Dispatch("B");
  EXPECT_EQ(Attr(9, 9), AttrOf(4, 2));
  EXPECT_EQ(ForeCode(9, 9), 104);
  EXPECT_EQ(BackCode(9, 9), 102);
  EXPECT_EQ(state().pen.foreground, 9);
}

// The toggle trusts the canvas: a cell shown in other colours than it is
// stored in is redrawn in its stored background, with the glyph it shows.
TEST_F(DispatchKeyTest, BlinkToggleRedrawsACellInItsStoredBackground) {
  StoreCell(2, 2, 'x', 3, 5);  // the screen still shows a blank in 1 on 0
  MoveTo(2, 2);
  Dispatch("b");
  EXPECT_EQ(Char(2, 2), ' ');
  EXPECT_EQ(Attr(2, 2), AttrOf(19, 5));
  EXPECT_EQ(StoredGlyph(2, 2), ' ');
  EXPECT_EQ(ForeCode(2, 2), 119);
  EXPECT_EQ(BackCode(2, 2), 105);
}

// A cell never drawn on holds 7 on 0 in the canvas while the screen shows a
// blank in 1 on 0: the toggle goes by the canvas and makes it 7 blinking.
TEST_F(DispatchKeyTest, BlinkToggleOnAnUntouchedCellBlinksItsStoredColour) {
  state().pen = {9, 5, 4, 0};
  MoveTo(14, 14);
  Dispatch("b");
  EXPECT_EQ(Char(14, 14), ' ');
  EXPECT_EQ(Attr(14, 14), AttrOf(23, 0));
  EXPECT_EQ(StoredGlyph(14, 14), ' ');
  EXPECT_EQ(ForeCode(14, 14), 123);
  EXPECT_EQ(BackCode(14, 14), 100);
  EXPECT_EQ(state().pen.foreground, 9);
  EXPECT_EQ(state().pen.background, 5);
  EXPECT_EQ(Cursor(), (Position{14, 14}));
}

// A blinking foreground is stored as code 120 and picked unchanged.
TEST_F(DispatchKeyTest, ABlinkedCellPicksABlinkingPen) {
  state().pen = {4, 3, 4, 0};
  MoveTo(11, 40);
  DispatchEach({"a", key::kLeft, "b"});
  ASSERT_EQ(ForeCode(11, 40), 120);
  state().pen = {1, 0, 4, 0};
  Dispatch("g");
  EXPECT_EQ(state().pen.foreground, 20);
  EXPECT_EQ(state().pen.background, 3);
  EXPECT_EQ(Attr(25, 41), 128 + 16 * 3 + 4);
}

TEST_F(DispatchKeyTest, EscEndsTheProgramInBothModes) {
  for (int typing : {0, 1}) {
    SCOPED_TRACE(typing == 1 ? "typing" : "drawing");
    DrawStatusLine(console_, state().pen);
    MoveTo(3, 3);
    Dispatch("r");
    state().pen.typing = static_cast<std::int16_t>(typing);
    MoveTo(3, 3);
    state().lastKey = key::kEsc;
    EXPECT_THROW(DispatchKey(editor_), ProgramEnd);
    EXPECT_EQ(Char(3, 3), ' ');
    EXPECT_EQ(Attr(25, 1), 7) << "the screen found at start-up must be back";
  }
}

// With a short glyph layer the stamp is drawn but its recording fails; the
// dispatch goes on to its end.
TEST_F(DispatchKeyTest, RecordingBeyondAShortLayerFailsAndTheStampStays) {
  ExpectFailures({5});
  canvas().glyphs.resize(10);
  MoveTo(1, 20);
  Dispatch("a");
  EXPECT_EQ(Char(1, 20), 223);
  EXPECT_EQ(ForeCode(1, 20), 107) << "nothing after the failed glyph replacement is recorded";
  EXPECT_EQ(Cursor(), (Position{1, 21}));
}

TEST_F(DispatchKeyTest, ColourPickFromAShortLayerKeepsThePen) {
  ExpectFailures({5});
  canvas().foreCodes.resize(10);
  // A background the cell does not hold, so that a pick of it would show.
  state().pen.foreground = 9;
  state().pen.background = 5;
  MoveTo(1, 20);
  Dispatch("g");
  EXPECT_EQ(state().pen.foreground, 9);
  EXPECT_EQ(state().pen.background, 5);
  EXPECT_EQ(Attr(25, 41), AttrOf(9, 5));
  EXPECT_EQ(Cursor(), (Position{1, 20}));
}

// A short foreground layer fails the toggle's read (f stays 0) and its
// recording; the cell is still redrawn in the toggled colour 16 on its stored
// background, and the pen and the cursor come back.
TEST_F(DispatchKeyTest, BlinkToggleOnAShortLayerFailsTwiceAndPutsThePenBack) {
  ExpectFailures({5, 5});
  state().pen.foreground = 4;
  state().pen.background = 2;
  MoveTo(3, 40);
  Dispatch("r");
  canvas().foreCodes.resize(10);
  state().pen.foreground = 9;
  MoveTo(3, 40);
  Dispatch("b");
  EXPECT_EQ(Char(3, 40), 219);
  EXPECT_EQ(Attr(3, 40), AttrOf(16, 2));
  EXPECT_EQ(StoredGlyph(3, 40), 219) << "the glyph was recorded before the failure";
  EXPECT_EQ(state().pen.foreground, 9);
  EXPECT_EQ(console_.screen().foreground(), 9);
  EXPECT_EQ(Cursor(), (Position{3, 40}));
}

// After a failure the error bar leaves the key that took it away in lastKey,
// and the dispatcher's later tests are made on that key.
TEST_F(DispatchKeyTest, TestsAfterAFailureSeeTheKeyThatTookTheBarAway) {
  ExpectFailures({5});
  canvas().foreCodes.resize(10);
  failures_.onFailure = [&] { state().lastKey = "t"; };
  MoveTo(2, 30);
  Dispatch("g");
  EXPECT_EQ(state().pen.typing, 1);
  EXPECT_EQ(Char(25, 40), 'T');
  EXPECT_EQ(Cursor(), (Position{2, 30}));
}

// A paste as the key decoder hands it over: keys of at most kPasteChunk bytes
// of text, only the first marked as beginning the paste.
std::vector<std::string> PasteKeys(std::string_view text) {
  std::vector<std::string> keys;
  for (std::size_t at = 0; at == 0 || at < text.size(); at += console::kPasteChunk)
    keys.push_back(console::PasteKey(at == 0, text.substr(at, console::kPasteChunk)));
  return keys;
}

struct TypedCell {
  Position at;
  char glyph;
};

class PasteTest : public EditorTest {
 protected:
  // Bells reach the terminal with the next frame; a poll shows it.
  int Bells() {
    console_.PollKey();
    return terminal_.bells();
  }

  // Every cell of the screen and the canvas is as before but for `typed`, which
  // show and hold their glyphs in the pen colours.
  void ExpectOnlyTyped(const console::PageCells& before, const Canvas& canvasBefore,
                       const std::vector<TypedCell>& typed) {
    console::PageCells expected = before;
    std::string glyphs = canvasBefore.glyphs;
    std::string foreCodes = canvasBefore.foreCodes;
    std::string backCodes = canvasBefore.backCodes;
    const int fg = state().pen.foreground;
    const int bg = state().pen.background;
    for (const TypedCell& c : typed) {
      expected[static_cast<std::size_t>(console::CellOffset(c.at.row, c.at.col))] = {
          static_cast<std::uint8_t>(c.glyph), static_cast<std::uint8_t>(AttrOf(fg, bg))};
      glyphs[Offset(c.at.row, c.at.col)] = c.glyph;
      foreCodes[Offset(c.at.row, c.at.col)] = static_cast<char>(kColourCodeBase + fg);
      backCodes[Offset(c.at.row, c.at.col)] = static_cast<char>(kColourCodeBase + bg);
    }
    for (int row = 1; row <= console::kRows; ++row) {
      for (int col = 1; col <= console::kCols; ++col) {
        ASSERT_EQ(CellAt(Screen(), row, col), CellAt(expected, row, col))
            << "screen cell (" << row << ", " << col << ")";
      }
    }
    EXPECT_EQ(canvas().glyphs, glyphs);
    EXPECT_EQ(canvas().foreCodes, foreCodes);
    EXPECT_EQ(canvas().backCodes, backCodes);
  }
};

// Each line of a paste starts in the column where the paste began, one row
// below the row the line before was typed on; within a line the characters are
// typed as keys are, wrap and last-cell rule included.
TEST_F(PasteTest, PastedLinesAreTypedUnderTheColumnWhereThePasteBegan) {
  struct Case {
    const char* name;
    Position start;
    std::string text;
    std::vector<TypedCell> typed;
    Position cursor;
  };
  const std::vector<Case> cases = {
      {"lines and an empty line",
       {5, 10},
       "ab\rcd\r\re",
       {{{5, 10}, 'a'}, {{5, 11}, 'b'}, {{6, 10}, 'c'}, {{6, 11}, 'd'}, {{8, 10}, 'e'}},
       {8, 11}},
      {"a line ending in column 80 goes on on the next row, not the one after",
       {3, 79},
       "xy\rz",
       {{{3, 79}, 'x'}, {{3, 80}, 'y'}, {{4, 79}, 'z'}},
       {4, 80}},
      {"a line too long for its row wraps as typing does",
       {3, 79},
       "xyz\rw",
       {{{3, 79}, 'x'}, {{3, 80}, 'y'}, {{4, 1}, 'z'}, {{5, 79}, 'w'}},
       {5, 80}},
      {"below row 24 comes row 1", {24, 5}, "a\rb", {{{24, 5}, 'a'}, {{1, 5}, 'b'}}, {1, 6}},
      {"the last cell is overwritten and nothing scrolls",
       {24, 79},
       "abc\rd",
       {{{24, 79}, 'a'}, {{24, 80}, 'c'}, {{1, 79}, 'd'}},
       {1, 80}},
      {"a paste that starts with a line end",
       {7, 30},
       "\rab",
       {{{8, 30}, 'a'}, {{8, 31}, 'b'}},
       {8, 32}},
  };
  state().pen = {14, 2, 4, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCanvas(canvas());
    MoveTo(12, 40);
    Dispatch("\xDB");  // a typed cell that a scroll of the picture would move
    MoveTo(c.start.row, c.start.col);
    const console::PageCells before = Screen();
    const Canvas canvasBefore = canvas();

    DispatchEach(PasteKeys(c.text));

    ExpectOnlyTyped(before, canvasBefore, c.typed);
    EXPECT_EQ(Cursor(), c.cursor);
    EXPECT_EQ(state().pen.typing, 1);
    EXPECT_EQ(state().activityLabel, "checking key input");
  }
  EXPECT_EQ(Bells(), 0);
}

// The decoder cuts a long paste into keys; the lines after the cut, which here
// falls inside a line, still start under the paste's first column.
TEST_F(PasteTest, ALongPasteKeepsItsColumnAcrossItsKeys) {
  std::string text;
  std::vector<TypedCell> typed;
  for (int line = 0; line < 20; ++line) {
    if (line > 0) text += '\r';
    for (int i = 0; i < 60; ++i) {
      const char glyph = static_cast<char>('A' + (line + i) % 26);
      text += glyph;
      typed.push_back(
          {{static_cast<std::int16_t>(3 + line), static_cast<std::int16_t>(11 + i)}, glyph});
    }
  }
  const std::vector<std::string> keys = PasteKeys(text);
  ASSERT_EQ(keys.size(), 2u);
  ASSERT_NE(text[console::kPasteChunk], '\r') << "the cut should fall inside a line";
  state().pen.typing = 1;
  MoveTo(3, 11);
  const console::PageCells before = Screen();
  const Canvas canvasBefore = canvas();

  DispatchEach(keys);

  ExpectOnlyTyped(before, canvasBefore, typed);
  EXPECT_EQ(Cursor(), (Position{22, 71}));
}

// Outside typing mode nothing in a paste is a command: no stamp, no pick, no
// typing mode, no file prompt; one beep for the whole paste.
TEST_F(PasteTest, OutsideTypingModeAPasteIsRefusedWithOneBeep) {
  std::vector<char> commandsRun;
  editor_.fileCommands = {
      [&](Editor&) { commandsRun.push_back('s'); }, [&](Editor&) { commandsRun.push_back('x'); },
      [&](Editor&) { commandsRun.push_back('l'); }, [&](Editor&) { commandsRun.push_back('i'); }};
  const std::pair<const char*, std::string> pastes[] = {
      {"command letters", "s"},
      {"stamps, pick, blink and typing", "qwer az c \rgbtT"},
      {"file commands on lines of their own", "S\rx\rL\ri\r"},
      {"a long paste in three keys", std::string(2 * console::kPasteChunk + 7, 'q')},
  };
  int bells = Bells();
  for (const auto& [name, text] : pastes) {
    SCOPED_TRACE(name);
    MoveTo(9, 9);
    const console::PageCells before = Screen();
    const Canvas canvasBefore = canvas();

    DispatchEach(PasteKeys(text));

    ExpectOnlyTyped(before, canvasBefore, {});
    EXPECT_EQ(Cursor(), (Position{9, 9}));
    EXPECT_EQ(state().pen.typing, 0);
    EXPECT_EQ(state().pen.foreground, 1);
    EXPECT_TRUE(commandsRun.empty());
    EXPECT_EQ(Bells(), bells + 1);
    bells = terminal_.bells();
  }
}

// The keys going on with a refused paste stay refused, even if typing mode has
// come on in between; the next paste is typed.
TEST_F(PasteTest, TheRestOfARefusedPasteIsDroppedSilently) {
  MoveTo(4, 4);
  Dispatch(console::PasteKey(true, "ab"));
  Dispatch("t");
  const console::PageCells before = Screen();
  const Canvas canvasBefore = canvas();
  const int bells = Bells();

  Dispatch(console::PasteKey(false, "cd\ref"));

  ExpectOnlyTyped(before, canvasBefore, {});
  EXPECT_EQ(Bells(), bells);

  DispatchEach(PasteKeys("gh"));
  EXPECT_EQ(Char(4, 4), 'g');
  EXPECT_EQ(Char(4, 5), 'h');
}

// A failed step of a paste goes to the handler and the paste goes on with its
// next character, whatever key the error bar left in lastKey.
TEST_F(PasteTest, APasteGoesOnAfterAFailedStepWithItsOwnText) {
  ExpectFailures({5, 5, 5});
  state().pen.typing = 1;
  canvas().glyphs.resize(10);
  failures_.onFailure = [&] { state().lastKey = key::kEsc; };
  MoveTo(1, 20);

  Dispatch(console::PasteKey(true, "ab\rc"));

  EXPECT_EQ(Char(1, 20), 'a');
  EXPECT_EQ(Char(1, 21), 'b');
  EXPECT_EQ(Char(2, 20), 'c');
  EXPECT_EQ(Cursor(), (Position{2, 21}));
}

}  // namespace
}  // namespace glyphsmith::testing
