/*
 * Drives ReadLine with scripted key presses on a fake terminal and checks the text it returns, the
 * cells it leaves on screen, the cursor and the bells. Keys splits a script into presses and Press
 * queues them before ReadLine is called, which then takes them in order. A script that ends in
 * Enter lets the call return; ReadWithoutEnter leaves Enter out, so that the console can be looked
 * at in the middle of an edit. Many tests start from a page of dots or of row letters, on which
 * written blanks and scrolled rows can be seen.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "console/paste_keys.h"
#include "errors/failure.h"
#include "support/fake_terminal.h"

namespace glyphsmith::testing {
namespace {

using console::CellOffset;
using console::Console;
using console::PageCells;
using console::ReadLine;

// Extended keys by their number. Keys knows such a press by its two bytes, the first of them zero,
// and so does not split it.
const std::string kHome = key::Extended(71);
const std::string kPgUp = key::Extended(73);
const std::string kEnd = key::Extended(79);
const std::string kIns = key::Extended(82);
const std::string kDel = key::Extended(83);
const std::string kCtrlLeft = key::Extended(115);
const std::string kCtrlRight = key::Extended(116);
const std::string kCtrlEnd = key::Extended(117);
const std::string kAltA = key::Extended(30);
const std::string kShiftF1 = key::Extended(84);
const std::string kF10 = key::Extended(68);
const std::string kF11 = key::Extended(133);
const std::string kF12 = key::Extended(134);

// One raw byte as a key press, for the control codes that act as editing keys, beep, are ignored
// or enter the text.
std::string Code(int code) {
  return std::string(1, static_cast<char>(code));
}

// The first key of a paste. Keys that carry the rest of the same paste come from PasteGoesOn, and
// the editor has to treat them as one text with this one.
std::string Paste(std::string_view text) {
  return console::PasteKey(true, text);
}
std::string PasteGoesOn(std::string_view text) {
  return console::PasteKey(false, text);
}

// A script: an extended key and a paste key stay one press, any other string
// is typed byte by byte.
std::vector<std::string> Keys(std::initializer_list<std::string> parts) {
  // A key of one byte comes out of the byte loop as itself, so typed text and such keys can share
  // a list. An empty part adds no press.
  std::vector<std::string> keys;
  for (const std::string& part : parts) {
    if ((part.size() == 2 && part[0] == '\0') || console::IsPaste(part)) {
      keys.push_back(part);
    } else {
      for (char c : part)
        keys.push_back(std::string(1, c));
    }
  }
  return keys;
}

// Only queues the presses. They are read when ReadLine runs, so this has to come before the call.
void Press(FakeTerminal& terminal, const std::vector<std::string>& keys) {
  for (const std::string& k : keys)
    terminal.Press(k);
}

// Every cell holds '.', so the blanks the editor writes can be told apart.
PageCells DottedPage() {
  // The attributes stay those of the blank page; the echo test relies on this when it looks at a
  // cell the editor did not write.
  PageCells page = console::BlankPage();
  for (console::Cell& cell : page)
    cell.ch = '.';
  return page;
}

// Every cell of row r holds 'a' + r - 1, so a scroll shows.
PageCells RowMarkedPage() {
  // Row 1 holds 'a', row 23 'w', row 24 'x' and row 25 'y'. After one scroll of rows 1-24 row 1
  // shows 'b', while row 25 still shows 'y'.
  PageCells page = console::BlankPage();
  for (int row = 1; row <= console::kRows; ++row) {
    for (int col = 1; col <= console::kCols; ++col)
      page[static_cast<std::size_t>(CellOffset(row, col))].ch =
          static_cast<std::uint8_t>('a' + row - 1);
  }
  return page;
}

// Reads within one row and does not wrap, so col + count - 1 must not pass column 80.
std::string RowText(Console& console, int row, int col, int count) {
  std::string text;
  for (int c = col; c < col + count; ++c)
    text += static_cast<char>(console.CellChar(row, c));
  return text;
}

// Byte i of a text that starts at (row, col), wrapped row by row.
struct Place {
  int row;
  int col;
};
// Rows and columns count from 1, hence the - 1 before the division and the + 1 after it. From (10,
// 77) byte 4 is cell 76 + 4 = 80, which is column 1 of row 11. Scrolling is not taken into
// account, so this holds only for text that caused none.
Place PlaceOf(int row, int col, std::size_t i) {
  const int cell = col - 1 + static_cast<int>(i);
  return Place{row + cell / console::kCols, cell % console::kCols + 1};
}

void ExpectCursor(const Console& console, int row, int col) {
  EXPECT_EQ(console.screen().rawCursorRow(), row);
  EXPECT_EQ(console.screen().rawCursorCol(), col);
}

// Runs ReadLine on keys without an Enter: the script runs out in the middle of
// the call and leaves the console as the user sees it at that moment.
void ReadWithoutEnter(FakeTerminal& terminal, Console& console, std::string_view prompt,
                      const std::vector<std::string>& keys) {
  // The keys must not contain an Enter: ReadLine would return and the expected exception would not
  // come.
  Press(terminal, keys);
  EXPECT_THROW(ReadLine(console, prompt), FakeTerminal::Exhausted);
}

struct KeyCase {
  const char* name;
  std::vector<std::string> keys;  // Enter follows
  std::string text;
  // Bells expected over the whole case; most cases expect none.
  int bells = 0;
};

TEST(ReadLineTest, KeyTable) {
  // 255 bytes is the longest text the editor takes, so one more byte must be refused.
  const std::string a255(255, 'a');
  // Codes below 32 that are no editing keys, together with printable and high bytes. All of them
  // must come back unchanged.
  const std::string entered = "\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a ~\x7f\x80\xb0\xff";
  // Positions count from 0. A Tab goes to the next multiple of 8, so after "abc" it adds 5 blanks.
  // Ctrl+Right in "ab,-cd ef" passes the word and both separators and stops at 4. In the last case
  // 253 bytes come before "xyz": x and y fit, z beeps, w is dropped in silence, Backspace removes
  // y and v takes its place. The nine bells come from five extended keys and four control codes.
  const KeyCase cases[] = {
      {"Enter at once", {}, ""},
      {"Home then a byte replaces", Keys({"abc", kHome, "X"}), "Xbc"},
      {"Ins puts a byte in before", Keys({"abc", kHome, kIns, "X"}), "Xabc"},
      {"Esc erases and the input goes on", Keys({"abc", key::kEsc, "d"}), "d"},
      {"Enter after Esc", Keys({"abc", key::kEsc}), ""},
      {"Backspace at 0 deletes the first byte", Keys({"abc", kHome, key::kBackspace}), "bc"},
      {"Backspace deletes the byte before", Keys({"abc", key::kLeft, key::kBackspace}), "ac"},
      {"Backspace at the end", Keys({"abc", key::kBackspace, "d"}), "abd"},
      {"Backspace on an empty text", Keys({key::kBackspace, "x"}), "x"},
      {"Del deletes the byte at the position", Keys({"abc", kHome, kDel}), "bc"},
      {"Del at the end does nothing", Keys({"abc", kDel, "d"}), "abcd"},
      {"right arrow at the end adds a blank", Keys({"ab", key::kRight, "c"}), "ab c"},
      {"right arrow inside the text moves", Keys({"abc", kHome, key::kRight, "X"}), "aXc"},
      {"left arrow at 0 does nothing", Keys({key::kLeft, "a"}), "a"},
      {"End", Keys({"abc", kHome, kEnd, "d"}), "abcd"},
      {"Ctrl+Left to the start of the word", Keys({"ab,cd  ", kCtrlLeft, "X"}), "ab,Xd  "},
      {"Ctrl+Left twice", Keys({"ab,cd", kCtrlLeft, kCtrlLeft, "X"}), "Xb,cd"},
      {"Ctrl+Left at 0", Keys({"ab", kHome, kCtrlLeft, "X"}), "Xb"},
      {"Ctrl+Right past the word and the separators", Keys({"ab,-cd ef", kHome, kCtrlRight, "X"}),
       "ab,-Xd ef"},
      {"Ctrl+Right from inside a word", Keys({"abc de", kHome, key::kRight, kCtrlRight, "X"}),
       "abc Xe"},
      {"Ctrl+Right from the last word to the end",
       Keys({"ab cd", kHome, kCtrlRight, kCtrlRight, "X"}), "ab cdX"},
      {"Ctrl+End deletes to the end",
       Keys({"abcdef", kHome, key::kRight, key::kRight, kCtrlEnd, "X"}), "abX"},
      {"Tab from 0", Keys({"\tx"}), "        x"},
      {"Tab to the next multiple of 8", Keys({"abc\tx"}), "abc     x"},
      {"Tab at a multiple of 8 enters 8 blanks", Keys({"abcdefgh\tx"}), "abcdefgh        x"},
      {"Tab replaces with insert off", Keys({"abcdefghij", kHome, "\t"}), "        ij"},
      {"Tab puts blanks in with insert on and keeps it", Keys({"ab", kHome, kIns, "\tX"}),
       "        Xab"},
      {"Backspace keeps insert", Keys({"abc", kHome, key::kRight, kIns, key::kBackspace, "X"}),
       "Xbc"},
      {"Del keeps insert", Keys({"abc", kHome, kIns, kDel, "X"}), "Xbc"},
      {"Ins twice is off again", Keys({"abc", kHome, kIns, kIns, "X"}), "Xbc"},
      {"right arrow turns insert off", Keys({"abc", kHome, kIns, key::kRight, "X"}), "aXc"},
      {"left arrow turns insert off", Keys({"abc", kIns, key::kLeft, key::kLeft, "X"}), "aXc"},
      {"Home turns insert off", Keys({"abc", kIns, kHome, "X"}), "Xbc"},
      {"Esc turns insert off", Keys({"abc", kIns, key::kEsc, "xy", kHome, "Z"}), "Zy"},
      {"10 does nothing and turns insert off", Keys({"abc", kHome, kIns, "\nX"}), "Xbc"},
      {"20 is ignored and keeps insert", Keys({"abc", kHome, kIns, Code(20), "X"}), "Xabc"},
      {"F1 to F12 are silent and keep insert",
       Keys({"abc", kHome, kIns, key::kF1, key::kF4, key::kF5, kF10, kF11, kF12, "X"}), "Xabc"},
      {"other extended keys and 7, 12, 30, 31 beep",
       Keys({"a", key::kUp, key::kDown, kPgUp, kAltA, kShiftF1, Code(7), Code(12), Code(30),
             Code(31), "b"}),
       "ab", 9},
      {"29 is the left arrow", Keys({"abc", Code(29), "X"}), "abX"},
      {"28 is the right arrow", Keys({"a", Code(28), "b"}), "a b"},
      {"11 is Home", Keys({"abc", Code(11), "X"}), "Xbc"},
      {"14 is End", Keys({"abc", kHome, Code(14), "d"}), "abcd"},
      {"2 is Ctrl+Left", Keys({"ab cd", Code(2), "X"}), "ab Xd"},
      {"6 is Ctrl+Right", Keys({"ab cd", kHome, Code(6), "X"}), "ab Xd"},
      {"5 is Ctrl+End", Keys({"abc", kHome, key::kRight, Code(5)}), "a"},
      {"21 is Esc", Keys({"abc", Code(21), "d"}), "d"},
      {"18 is Ins", Keys({"abc", kHome, Code(18), "X"}), "Xabc"},
      {"127 and every other code enter the text", Keys({entered}), entered},
      {"the 256th byte is refused", Keys({a255, "b"}), a255, 1},
      {"the 256th byte is refused with insert on", Keys({a255, kHome, kIns, "b"}), a255, 1},
      {"the blank of a right arrow beyond 255 is refused", Keys({a255, key::kRight, "b"}), a255, 2},
      {"replacing at 255 bytes is allowed", Keys({a255, kHome, "b"}), "b" + a255.substr(1)},
      {"a Tab stops at 255 bytes", Keys({a255.substr(1), "\t"}), a255.substr(1) + " ", 1},
      {"a Tab refused whole beeps once", Keys({a255, kHome, kIns, "\t"}), a255, 1},
      // A paste is typed text up to its first line end, which is not Enter.
      {"a paste is typed", Keys({"a", Paste("bc"), "d"}), "abcd"},
      {"a paste stops at its first line end", Keys({"a", Paste("bc\rde\rf"), "g"}), "abcg"},
      {"a paste overwrites with insert off", Keys({"abcd", kHome, Paste("XY")}), "XYcd"},
      {"a paste is put in with insert on", Keys({"abcd", kHome, kIns, Paste("XY")}), "XYabcd"},
      {"the keys going on with a paste are typed up to the line end",
       Keys({Paste("ab"), PasteGoesOn("cd\re"), PasteGoesOn("f"), "g"}), "abcdg"},
      {"the next paste is typed again", Keys({Paste("a\rb"), Paste("c\rd")}), "ac"},
      {"a key going on with a paste begun before the prompt is dropped",
       Keys({PasteGoesOn("ab"), "c"}), "c"},
      {"control codes in a paste are not keys", Keys({"ab", Paste("c\x1b\x03\b"), "d"}),
       "abc\x1b\x03\bd"},
      {"a paste beyond 255 bytes beeps once and the rest of it is dropped",
       Keys({Paste(a255.substr(2) + "xyz"), PasteGoesOn("w"), key::kBackspace, "v"}),
       a255.substr(2) + "xv", 1},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own terminal and console, so that insert mode, bells and unread keys
    // cannot pass from one to the next.
    FakeTerminal terminal;
    Console console(terminal);
    Press(terminal, c.keys);
    terminal.Press(key::kEnter);
    EXPECT_EQ(ReadLine(console, "> "), c.text);
    // The bells are counted after End, so that one rung on the way out would count as well.
    console.End();
    EXPECT_EQ(terminal.bells(), c.bells);
  }
}

TEST(ReadLineTest, ARefusedByteChangesNothingOnScreen) {
  const std::string a255(255, 'a');
  // Returns the page and the cursor after one whole ReadLine. The text starts at (20, 13) and 255
  // bytes end at (23, 27), so nothing scrolls and the pages can be compared cell by cell.
  auto screenAfter = [](const std::vector<std::string>& keys) {
    FakeTerminal terminal(DottedPage());
    Console console(terminal);
    console.MoveCursor(20, 7);
    Press(terminal, keys);
    terminal.Press(key::kEnter);
    ReadLine(console, "Name: ");
    // std::pair holds the page by value, so it outlives the console and the terminal, which end
    // with the lambda.
    return std::pair(console.screen().page(0),
                     Place{console.screen().rawCursorRow(), console.screen().rawCursorCol()});
  };
  const auto [cells, cursor] = screenAfter(Keys({a255}));
  // Three ways to go beyond 255 bytes at the end of the text: a byte that would replace, a byte
  // that would be inserted, and the blank of the right arrow.
  for (const auto& keys : {Keys({a255, "b"}), Keys({a255, kIns, "b"}), Keys({a255, key::kRight})}) {
    const auto [refusedCells, refusedCursor] = screenAfter(keys);
    EXPECT_TRUE(refusedCells == cells);
    EXPECT_EQ(refusedCursor.row, cursor.row);
    EXPECT_EQ(refusedCursor.col, cursor.col);
  }
}

TEST(ReadLineTest, EchoShowsEveryByteAsItsGlyphInTheCurrentColours) {
  FakeTerminal terminal(DottedPage());
  Console console(terminal);
  console.SetColors(14, 1);
  console.MoveCursor(5, 3);
  // Built from single characters because several are control codes. None of them is an editing
  // key, so each one must be echoed as a glyph.
  const std::string typed = {'a', 1, 4, 15, 19, 22, 26, 127, '\xff', 'z'};
  Press(terminal, Keys({typed, key::kEnter}));
  EXPECT_EQ(ReadLine(console, "P:"), typed);
  // The prompt's 2 cells and the 10 typed bytes fill columns 3-14; the thirteenth cell read is
  // still the page's dot.
  EXPECT_EQ(RowText(console, 5, 3, 13), "P:" + typed + ".");
  // 0x1E is background 1 times 16 plus foreground 14. Prompt and text must both have it.
  for (int col = 3; col <= 14; ++col)
    EXPECT_EQ(console.CellAttr(5, col), 0x1E) << col;
  // Column 15 was not written and keeps the page's attribute, so the echo does not colour past the
  // text.
  EXPECT_EQ(console.CellAttr(5, 15), 7);
  EXPECT_EQ(console.screen().foreground(), 14);
  EXPECT_EQ(console.screen().background(), 1);
}

TEST(ReadLineTest, EchoRewritesToTheEndAndBlanksWhatWasRemoved) {
  struct EchoCase {
    const char* name;
    std::vector<std::string> keys;
    // Twelve cells: the prompt, the text, blanks where bytes were removed, and dots where the
    // editor wrote nothing. After Ctrl+End on "abcdef" at position 1 that is "a", five blanks and
    // four dots.
    std::string row;  // row 5 from column 1 afterwards
    // The text starts in column 3, so this is 3 plus the edit position.
    int cursorCol;
  };
  const EchoCase cases[] = {
      {"Del", Keys({"abcdef", kHome, key::kRight, kDel}), "> acdef ....", 4},
      {"Backspace", Keys({"abcdef", key::kLeft, key::kBackspace}), "> abcdf ....", 7},
      {"Ctrl+End", Keys({"abcdef", kHome, key::kRight, kCtrlEnd}), "> a     ....", 4},
      {"Esc", Keys({"abcdef", key::kEsc}), ">       ....", 3},
      {"insert", Keys({"abc", kHome, kIns, "X"}), "> Xabc......", 4},
      {"right arrow blank", Keys({"ab", key::kRight}), "> ab .......", 6},
  };
  for (const EchoCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTerminal terminal(DottedPage());
    Console console(terminal);
    console.MoveCursor(5, 1);
    // Looked at before Enter, so the row must be right from the editing key alone.
    ReadWithoutEnter(terminal, console, "> ", c.keys);
    EXPECT_EQ(RowText(console, 5, 1, 12), c.row);
    ExpectCursor(console, 5, c.cursorCol);
  }
}

TEST(ReadLineTest, PromptIsWrittenWithoutTheFitRule) {
  FakeTerminal terminal(DottedPage());
  Console console(terminal);
  // Eleven of the prompt's 19 characters fit in columns 70-80 and the other eight go on in row 6,
  // so the text starts in column 9. The prompt is split where the row ends, not moved whole to the
  // next row.
  console.MoveCursor(5, 70);
  Press(terminal, Keys({"ab", key::kEnter}));
  EXPECT_EQ(ReadLine(console, "Prompt text, longer"), "ab");
  EXPECT_EQ(RowText(console, 5, 69, 12), ".Prompt text");
  EXPECT_EQ(RowText(console, 6, 1, 12), ", longerab..");
  ExpectCursor(console, 6, 11);

  // A prompt that ends in column 80 puts the edit position on the next row;
  // one that ends in column 79 leaves it in column 80, where the text starts.
  struct EndCase {
    const char* prompt;  // written from (5, 70)
    int editRow;
    int editCol;
  };
  for (const EndCase& c : {EndCase{"Eleven char", 6, 1}, EndCase{"Ten chars.", 5, 80}}) {
    SCOPED_TRACE(c.prompt);
    FakeTerminal endsTerminal(DottedPage());
    Console ends(endsTerminal);
    ends.MoveCursor(5, 70);
    // Home brings the cursor back to the first byte, so its place after Enter is the place where
    // the text starts.
    Press(endsTerminal, Keys({"xy", kHome, key::kEnter}));
    EXPECT_EQ(ReadLine(ends, c.prompt), "xy");
    ExpectCursor(ends, c.editRow, c.editCol);
    EXPECT_EQ(ends.CellChar(c.editRow, c.editCol), 'x');
    // For the text that starts in column 80 the second byte wraps to (6, 1); for the other it
    // stands at (6, 2).
    const Place y = PlaceOf(c.editRow, c.editCol, 1);
    EXPECT_EQ(ends.CellChar(y.row, y.col), 'y');
  }
}

TEST(ReadLineTest, InsertShowsTheTallCursorUntilAKeyTurnsItOff) {
  // One key pressed while insert is on, and whether insert is still on after it. Moves, Esc,
  // Ctrl+End and code 10 turn it off, and so does Ins itself; typing, Tab, Backspace, Del and keys
  // that do nothing or beep leave it on.
  struct ShapeCase {
    std::string key;
    bool insertAfter;
  };
  const ShapeCase cases[] = {
      {key::kLeft, false}, {key::kRight, false}, {kHome, false},    {kEnd, false},
      {kCtrlLeft, false},  {kCtrlRight, false},  {kCtrlEnd, false}, {key::kEsc, false},
      {"\n", false},       {kIns, false},        {Code(29), false}, {Code(28), false},
      {Code(11), false},   {Code(14), false},    {Code(2), false},  {Code(6), false},
      {Code(5), false},    {Code(21), false},    {Code(18), false}, {key::kBackspace, true},
      {kDel, true},        {"\t", true},         {Code(20), true},  {key::kF5, true},
      {kF12, true},        {key::kUp, true},     {Code(7), true},   {"z", true},
      {Code(127), true},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "key " << static_cast<int>(c.key.back()));
    FakeTerminal terminal;
    Console console(terminal);
    // The cursor starts hidden, so the check of its visibility shows that the editor turns it on
    // while it reads.
    console.SetCursorShape(0, 6, 7);
    // The left arrow comes before Ins because it would turn insert off again. It also puts the
    // position inside the text, where Del and Ctrl+End have a byte to delete.
    ReadWithoutEnter(terminal, console, "", {"a", "b", "c", key::kLeft, kIns, c.key});
    EXPECT_TRUE(console.screen().cursorVisible());
    EXPECT_EQ(console.screen().shapeStart(), c.insertAfter ? 4 : 6);
    EXPECT_EQ(console.screen().shapeStop(), 7);
  }
}

TEST(ReadLineTest, EnterGivesBackTheVisibilityAndTheShape) {
  for (const int visible : {0, 1}) {
    SCOPED_TRACE(visible);
    FakeTerminal terminal;
    Console console(terminal);
    console.SetCursorShape(visible, 6, 7);
    // Enter comes while insert is still on, so the tall shape must be taken back by Enter and not
    // by an editing key.
    Press(terminal, Keys({"ab", kIns, key::kEnter}));
    EXPECT_EQ(ReadLine(console, ""), "ab");
    EXPECT_EQ(console.screen().cursorVisible(), visible == 1);
    EXPECT_EQ(console.screen().shapeStart(), 6);
    EXPECT_EQ(console.screen().shapeStop(), 7);
  }
}

TEST(ReadLineTest, EnterLeavesTheCursorOnTheEditPosition) {
  FakeTerminal terminal(DottedPage());
  Console console(terminal);
  console.MoveCursor(10, 5);
  // The text starts in column 11 and its end is column 17; two left arrows leave 15. Enter must
  // neither move the cursor to the end nor break the line, which the dots at (11, 1) and (1, 1)
  // show.
  Press(terminal, Keys({"abcdef", key::kLeft, key::kLeft, key::kEnter}));
  EXPECT_EQ(ReadLine(console, "Name: "), "abcdef");
  ExpectCursor(console, 10, 15);
  EXPECT_EQ(RowText(console, 10, 11, 7), "abcdef.");
  EXPECT_EQ(console.CellChar(11, 1), '.');
  EXPECT_EQ(console.CellChar(1, 1), '.');
}

// The filename prompt's case: a 15-character prompt at (24, 2) leaves 64 cells on the row.
TEST(ReadLineTest, TheEditPositionReachingColumn81OfRow24ScrollsAtOnce) {
  // The prompt fills columns 2-16, so the text starts in column 17.
  const std::string prompt = "Load file name:";
  ASSERT_EQ(prompt.size(), 15u);
  {
    FakeTerminal terminal(RowMarkedPage(), 24, 2);
    Console console(terminal);
    // 63 bytes end in column 79 and the edit position still fits in column 80, so nothing scrolls
    // yet.
    ReadWithoutEnter(terminal, console, prompt, Keys({std::string(63, 'x')}));
    ExpectCursor(console, 24, 80);
    EXPECT_EQ(console.CellChar(1, 1), 'a');
  }
  {
    FakeTerminal terminal(RowMarkedPage(), 24, 2);
    Console console(terminal);
    // The 64th byte fills column 80. The edit position needs a cell too, so the scroll comes with
    // this byte and does not wait for the next one.
    ReadWithoutEnter(terminal, console, prompt, Keys({std::string(64, 'x')}));
    ExpectCursor(console, 24, 1);
    EXPECT_EQ(console.CellChar(1, 1), 'b');
    EXPECT_EQ(console.CellChar(22, 80), 'w');
    // The first x is the mark of old row 24 in column 1, the last is the first typed byte in
    // column 17.
    EXPECT_EQ(RowText(console, 23, 1, 17), "x" + prompt + "x");
    EXPECT_EQ(console.CellChar(23, 80), 'x');
    EXPECT_EQ(RowText(console, 24, 1, 80), std::string(80, ' '));
    EXPECT_EQ(console.CellChar(25, 1), 'y');
  }
  // The text now starts one row higher.
  FakeTerminal terminal(RowMarkedPage(), 24, 2);
  Console console(terminal);
  // Home has to find the start at (23, 17). Had the editor kept the row from before the scroll, Y
  // would land in row 24.
  Press(terminal, Keys({std::string(64, 'x'), kHome, "Y", key::kEnter}));
  EXPECT_EQ(ReadLine(console, prompt), "Y" + std::string(63, 'x'));
  EXPECT_EQ(console.CellChar(23, 17), 'Y');
  ExpectCursor(console, 23, 18);
  EXPECT_EQ(console.CellChar(1, 1), 'b');
}

// The blank the right arrow adds at the end counts like a typed byte: filling
// column 80 of row 24 moves the edit position to column 1 of row 24 after a
// scroll of rows 1-24, never onto row 25.
TEST(ReadLineTest, TheRightArrowFillingColumn80OfRow24ScrollsAtOnce) {
  const std::string prompt = "Load file name:";
  // The extended key and control code 28 must behave alike here too.
  for (const std::string& right : {key::kRight, Code(28)}) {
    SCOPED_TRACE(::testing::PrintToString(right));
    {
      FakeTerminal terminal(RowMarkedPage(), 24, 2);
      Console console(terminal);
      ReadWithoutEnter(terminal, console, prompt, Keys({std::string(63, 'x'), right}));
      ExpectCursor(console, 24, 1);
      EXPECT_EQ(console.CellChar(1, 1), 'b') << "rows 1-24 scrolled by one";
      EXPECT_EQ(RowText(console, 23, 1, 17), "x" + prompt + "x");
      EXPECT_EQ(console.CellChar(23, 80), ' ') << "the added blank";
      EXPECT_EQ(console.CellChar(25, 1), 'y') << "row 25 does not scroll";
    }
    FakeTerminal terminal(RowMarkedPage(), 24, 2);
    Console console(terminal);
    // The next byte goes on right after the added blank, in column 1 of row 24, and needs no
    // second scroll.
    Press(terminal, Keys({std::string(63, 'x'), right, "z", key::kEnter}));
    EXPECT_EQ(ReadLine(console, prompt), std::string(63, 'x') + " z");
    EXPECT_EQ(console.CellChar(24, 1), 'z');
    ExpectCursor(console, 24, 2);
  }
}

TEST(ReadLineTest, TextGrowingPastRow24ScrollsWithTheCursorAbove) {
  // 79 bytes, then one inserted at the start: the text fills all 80 columns while the edit
  // position stays at 1. A full row alone does not scroll, because only the cell after the last
  // byte would lie beyond it.
  const std::vector<std::string> fillRow = Keys({std::string(79, 'a'), kHome, kIns, "Z"});
  {
    FakeTerminal terminal(RowMarkedPage(), 24, 1);
    Console console(terminal);
    ReadWithoutEnter(terminal, console, "", fillRow);
    ExpectCursor(console, 24, 2);
    EXPECT_EQ(console.CellChar(24, 80), 'a');
    EXPECT_EQ(console.CellChar(1, 1), 'a');
  }
  // The 81st byte goes to the next row, which the window scrolls to bring in.
  FakeTerminal terminal(RowMarkedPage(), 24, 1);
  Console console(terminal);
  Press(terminal, fillRow);
  Press(terminal, Keys({"Z", key::kEnter}));
  EXPECT_EQ(ReadLine(console, ""), "ZZ" + std::string(79, 'a'));
  // The position is 2, which is column 3, and the scroll has carried the text's first row from 24
  // to 23.
  ExpectCursor(console, 23, 3);
  EXPECT_EQ(console.CellChar(1, 1), 'b');
  EXPECT_EQ(RowText(console, 23, 1, 3), "ZZa");
  EXPECT_EQ(console.CellChar(23, 80), 'a');
  // Two Z and 78 a fill row 23, so only the last a is left for row 24, and the cell after it is
  // blank.
  EXPECT_EQ(console.CellChar(24, 1), 'a');
  EXPECT_EQ(console.CellChar(24, 2), ' ');
}

// Row 25 never scrolls: a text that starts there goes on on row 24 after a
// scroll of rows 1-24, as any line break from row 25 does.
TEST(ReadLineTest, TextFromRow25GoesOnOnRow24) {
  FakeTerminal terminal(RowMarkedPage(), 24, 1);
  Console console(terminal);
  console.MoveCursor(25, 75);
  // Six bytes fill columns 75-80 of row 25; "gh" goes to row 24, above the start of the text.
  ReadWithoutEnter(terminal, console, "", Keys({"abcdefgh"}));
  ExpectCursor(console, 24, 3);
  EXPECT_EQ(RowText(console, 25, 74, 7), "yabcdef");
  EXPECT_EQ(RowText(console, 24, 1, 3), "gh ");
  EXPECT_EQ(console.CellChar(23, 1), 'x');
  EXPECT_EQ(console.CellChar(1, 1), 'b');

  FakeTerminal homeTerminal(RowMarkedPage(), 24, 1);
  Console home(homeTerminal);
  home.MoveCursor(25, 75);
  ReadWithoutEnter(homeTerminal, home, "", Keys({"abcdefgh", kHome}));
  // Row 25 did not move in the scroll, so the start is still there and Home goes back to it.
  ExpectCursor(home, 25, 75);
}

TEST(ReadLineTest, ALongTextWrapsAcrossRowsAndIsEditedInTheMiddle) {
  std::string typed;
  for (int i = 0; i < 200; ++i)
    typed += static_cast<char>('a' + i % 26);
  FakeTerminal terminal(DottedPage());
  Console console(terminal);
  console.MoveCursor(10, 71);
  // The text starts at (10, 77); byte 4 is at (11, 1).
  Press(terminal, Keys({typed, kHome, key::kRight, key::kRight, kIns, "XY", kDel, kDel, kDel, kDel,
                        kDel, key::kEnter}));
  // Five Del after the insert remove bytes 2-6 of the typed text, which leaves 2 + 2 + 193 = 197
  // bytes.
  const std::string expected = typed.substr(0, 2) + "XY" + typed.substr(7);
  EXPECT_EQ(ReadLine(console, "Text: "), expected);
  EXPECT_EQ(RowText(console, 10, 70, 11), ".Text: abXY");
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Place at = PlaceOf(10, 77, i);
    ASSERT_EQ(console.CellChar(at.row, at.col), static_cast<unsigned char>(expected[i])) << i;
  }
  // The text was longest after XY, at 202 bytes. The five cells from 197 to 201 were written then
  // and must now be blank.
  for (std::size_t i = expected.size(); i < typed.size() + 2; ++i) {
    const Place at = PlaceOf(10, 77, i);
    EXPECT_EQ(console.CellChar(at.row, at.col), ' ') << i;
  }
  // Cell 202 lies past the longest text, so the editor has no reason to touch it and the dot
  // stays.
  const Place after = PlaceOf(10, 77, typed.size() + 2);
  EXPECT_EQ(console.CellChar(after.row, after.col), '.');
  ExpectCursor(console, 11, 1);
  EXPECT_EQ(console.CellChar(1, 1), '.');
}

TEST(ReadLineTest, AnArmedTrapTakesItsFunctionKey) {
  FakeTerminal terminal;
  Console console(terminal);
  // ReadLine takes the key out of the input and only notes it: the handler runs in
  // ServiceKeyTraps, so the count is still 0 when the text comes back.
  int runs = 0;
  console.SetKeyTrapHandler(2, [&runs] { ++runs; });
  console.EnableKeyTrap(2);
  Press(terminal, Keys({"a", key::kF2, "b", key::kEnter}));
  EXPECT_EQ(ReadLine(console, ""), "ab");
  EXPECT_EQ(runs, 0);
  console.ServiceKeyTraps();
  EXPECT_EQ(runs, 1);
  console.End();
  EXPECT_EQ(terminal.bells(), 0);
}

TEST(ReadLineTest, CtrlCEndsTheProgramAtOnce) {
  FakeTerminal terminal;
  Console console(terminal);
  // Code 3 as a key ends the program, while the same byte inside a paste is text, as the key table
  // shows. The c and the Enter after it would let ReadLine return if it went on reading.
  Press(terminal, Keys({"ab", Code(3), "c", key::kEnter}));
  try {
    ReadLine(console, "> ");
    ADD_FAILURE() << "ReadLine returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
    EXPECT_TRUE(end.discardScreen) << "the prompt is not left on the user's screen";
  }
}

}  // namespace
}  // namespace glyphsmith::testing
