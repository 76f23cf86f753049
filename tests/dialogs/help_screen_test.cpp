/*
 * Checks ShowHelp against hand-built tables of the panel's glyphs and attributes, and then checks
 * what it leaves behind. Each test queues its keys in a fresh DialogWorld before opening the help,
 * because the call waits for one of them. The first test calls ShowHelp directly and inspects the
 * frame that was on display during the wait. The other two go through the function-key trap,
 * compare the screen with a copy taken beforehand, and poll to see that the closing key is still
 * there to be read.
 */
#include "dialogs/help_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/paste_keys.h"
#include "dialogs/dialog_fixture.h"

namespace glyphsmith {
namespace {

using dialog_testing::AttrsAt;
using dialog_testing::CursorAt;
using dialog_testing::DialogWorld;
using dialog_testing::GlyphsAt;
namespace key = testing::key;

constexpr int kPanelLeft = 10;
constexpr int kPanelWidth = 61;  // columns 10-70
constexpr int kInnerWidth = kPanelWidth - 2;

// Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are skipped,
// so "║", three bytes long, counts as 1.
int GlyphCount(std::string_view utf8) {
  int n = 0;
  for (const char c : utf8)
    n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

std::string Repeat(std::string_view glyph, int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += glyph;
  return out;
}

// A row between the double edges, `inner` starting in column 11.
std::string Middle(std::string_view inner) {
  // Padding by glyph count keeps every row 61 columns wide: "F1 - This help screen" has 21 glyphs
  // and gets 38 spaces between the edges.
  return "║" + std::string(inner) + Repeat(" ", kInnerWidth - GlyphCount(inner)) + "║";
}

// Rows 3-22, columns 10-70, as the help panel shows them.
const std::vector<std::string> kHelpGlyphs = {
    "╔═Glyphsmith help" + Repeat("═", 43) + "╗",
    Middle(""),
    Middle("F1 - This help screen"),
    Middle("F2 - change foreground color"),
    Middle("F3 - change background color"),
    Middle("F4 - change user defined brush"),
    Middle(""),
    Middle("T - Turns on typing, <Enter> turns off"),
    Middle("B - Turns on or off blinking foreground color"),
    Middle("G - Gets color values from cursor position"),
    Middle(""),
    Middle("S - Saves image to file"),
    Middle("L - Loads image from file"),
    Middle("X - Export to raw TXT"),
    Middle("I - Import from TXT"),
    Middle(""),
    Middle("Drawing controls:"),
    Middle(" Q:░ W:▒ E:▓ R:█ A:▀ Z:▄ C:Custom SPACE:Blank space"),
    Middle("Press any key to exit"),
    "╚" + Repeat("═", kInnerWidth) + "╝",
};

// The attributes of the same rows: y = 14 on 12, w = 15 on 12, b = 15 blinking
// on 12 (background 12 is stored as 4).
constexpr int kYellow = 16 * 4 + 14;
constexpr int kWhite = 16 * 4 + 15;
// 128 is the blink bit, so this is 128 + 64 + 15 = 207.
constexpr int kBlinkingWhite = 128 + 16 * 4 + 15;

// `emphasis` cells of attribute `attr` from column 11, yellow elsewhere.
std::vector<int> AttrRow(int emphasis = 0, int attr = kYellow) {
  std::vector<int> row(kPanelWidth, kYellow);
  // Index 0 is the panel's left edge in column 10, so AttrRow(2, kWhite) whitens columns 11 and
  // 12, the "F1" of its row.
  for (int i = 1; i <= emphasis; ++i)
    row[static_cast<std::size_t>(i)] = attr;
  return row;
}

// Must stay in step with kHelpGlyphs, row for row; the 17 and 21 are the lengths of "Drawing
// controls:" and "Press any key to exit".
const std::vector<std::vector<int>> kHelpAttrs = {
    AttrRow(),
    AttrRow(),
    AttrRow(2, kWhite),
    AttrRow(2, kWhite),
    AttrRow(2, kWhite),
    AttrRow(2, kWhite),
    AttrRow(),
    AttrRow(1, kWhite),
    AttrRow(1, kWhite),
    AttrRow(1, kWhite),
    AttrRow(),
    AttrRow(1, kWhite),
    AttrRow(1, kWhite),
    AttrRow(1, kWhite),
    AttrRow(1, kWhite),
    AttrRow(),
    AttrRow(17, kWhite),
    AttrRow(),
    AttrRow(21, kBlinkingWhite),
    AttrRow(),
};

TEST(HelpScreen, ShowsThePanelAndWaitsWithTheCursorOnTheLastLine) {
  DialogWorld w;
  const console::PageCells before = w.con.screen().page(0);
  w.term.PressLater({"q"});

  ShowHelp(w.editor);

  // The frame on display while it waited.
  const console::PageCells& shown = w.term.fake.shownCells();
  for (int row = 3; row <= 22; ++row) {
    const auto i = static_cast<std::size_t>(row - 3);
    EXPECT_EQ(GlyphsAt(shown, row, kPanelLeft, kPanelWidth), kHelpGlyphs[i]) << "row " << row;
    EXPECT_EQ(AttrsAt(shown, row, kPanelLeft, kPanelWidth), kHelpAttrs[i]) << "row " << row;
  }
  dialog_testing::ExpectSameOutside(shown, before, 3, 10, 22, 70);
  // A single entry means the help waited once, with the cursor on the "P" of "Press any key to
  // exit".
  EXPECT_EQ(w.term.cursorAtWait, (std::vector<CursorAt>{{21, 11}}));
  EXPECT_TRUE(w.failures.codes.empty());
}

// A paste is not a key: it does not close the help (one beep for the whole
// paste), and the key pressed after it does.
TEST(HelpScreen, APasteDoesNotCloseIt) {
  dialog_testing::DialogWorld w;
  const console::PageCells before = w.con.screen().page(0);
  // The true flag starts a paste and false continues it, so these two keys are one paste and owe
  // one beep.
  w.term.PressLater({console::PasteKey(true, "q\r"), console::PasteKey(false, "w"), "z"});
  w.OpenThroughTrap(1, ShowHelp);
  w.ExpectScreenAsBefore(before);
  EXPECT_EQ(w.con.PollKey(), "z");
  // An empty second poll shows that nothing of the paste was left queued behind the "z".
  EXPECT_EQ(w.con.PollKey(), "");
  EXPECT_EQ(w.term.fake.bells(), 1) << "shown with the frames of the polls";
}

TEST(HelpScreen, LeavesNoTraceAndTheClosingKeyForTheMainLoop) {
  struct Case {
    const char* name;
    std::string closingKey;
  };
  const Case cases[] = {
      {"a drawing letter", "q"}, {"Esc", key::kEsc},
      {"an arrow", key::kUp},    {"F1, not trapped while the help is open", key::kF1},
      {"F4", key::kF4},          {"Shift alone, which leaves no key", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialog_testing::DialogWorld w;
    // A pen unlike the panel's own colours, so that any colour the help failed to restore shows up
    // below.
    w.SetPen(20, 3);
    const console::PageCells before = w.con.screen().page(0);
    w.term.PressLater({c.closingKey});

    w.OpenThroughTrap(1, ShowHelp);

    w.ExpectScreenAsBefore(before);
    // Back at the mark the dispatcher set, not where the cursor was on F1.
    EXPECT_EQ(w.Cursor(), (CursorAt{w.kMark.row, w.kMark.col}));
    EXPECT_EQ(w.con.screen().foreground(), 20);
    EXPECT_EQ(w.con.screen().background(), 3);
    // F1 and F4 as closing keys must not open a dialog of their own.
    EXPECT_TRUE(w.trapsRun.empty());
    EXPECT_EQ(w.con.PollKey(), c.closingKey);
    EXPECT_EQ(w.con.PollKey(), "");
    w.ExpectAllTrapsArmed();
    EXPECT_TRUE(w.failures.codes.empty());
  }
}

}  // namespace
}  // namespace glyphsmith
