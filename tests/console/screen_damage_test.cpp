#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "console/page_damage.h"
#include "console/random_screen_edits.h"
#include "console/screen_pages.h"
#include "console/text_screen.h"

namespace glyphsmith::console {
namespace {

using RowSpan = std::array<int, 3>;  // row, first column, last column

std::vector<RowSpan> Spans(const PageDamage& damage) {
  std::vector<RowSpan> spans;
  for (int row = 1; row <= kRows; ++row) {
    const PageDamage::Span span = damage.Row(row);
    if (!span.empty()) spans.push_back({row, span.first, span.last});
  }
  return spans;
}

std::vector<RowSpan> WholeRows(int first, int last) {
  std::vector<RowSpan> spans;
  for (int row = first; row <= last; ++row)
    spans.push_back({row, 1, kCols});
  return spans;
}

// Whatever the program does, a cell of the shown page that differs from the
// previous frame lies inside the new frame's damage, and frames are numbered
// one after the other.
TEST(ScreenDamageTest, CoversEveryChangedCellOverRandomEdits) {
  std::mt19937 random(771);
  for (int startRow : {1, 25}) {  // 25: the start scroll is pending
    SCOPED_TRACE(startRow);
    TextScreen screen(BlankPage(), startRow, 1);
    Frame frame = screen.TakeFrame();
    EXPECT_EQ(Spans(frame.damage), WholeRows(1, kRows)) << "the first frame is all new";
    PageCells before = *frame.cells;
    std::uint64_t serial = frame.serial;
    for (int round = 0; round < 3000; ++round) {
      const int edits = std::uniform_int_distribution<int>(0, 6)(random);
      for (int e = 0; e < edits; ++e)
        ApplyRandomScreenEdit(screen, random);
      frame = screen.TakeFrame();
      ASSERT_EQ(frame.serial, serial + 1);
      serial = frame.serial;
      for (int row = 1; row <= kRows; ++row) {
        const PageDamage::Span span = frame.damage.Row(row);
        for (int col = 1; col <= kCols; ++col) {
          const auto at = static_cast<std::size_t>(CellOffset(row, col));
          if ((*frame.cells)[at] == before[at]) continue;
          ASSERT_TRUE(col >= span.first && col <= span.last)
              << "round " << round << ": cell (" << row << ", " << col
              << ") changed outside the damage of its row, " << span.first << "-" << span.last;
        }
      }
      before = *frame.cells;
    }
  }
}

// The damage is as narrow as the write: a stamp is one cell, not a row or a
// page, and what the shown page does not see adds nothing.
TEST(ScreenDamageTest, HoldsWhatTheShownPageSaw) {
  struct Case {
    const char* name;
    std::function<void(TextScreen&)> act;
    std::vector<RowSpan> damage;
  };
  const std::vector<Case> cases = {
      {"one glyph",
       [](TextScreen& s) {
         s.MoveCursor(5, 10);
         s.PutText("X");
       },
       {{5, 10, 10}}},
      {"two writes on a row make one run",
       [](TextScreen& s) {
         s.MoveCursor(5, 10);
         s.PutText("a");
         s.MoveCursor(5, 70);
         s.PutText("bc");
       },
       {{5, 10, 71}}},
      {"glyphs over the end of a row",
       [](TextScreen& s) {
         s.MoveCursor(3, 79);
         s.PutGlyphs("abc");
       },
       {{3, 79, 80}, {4, 1, 1}}},
      {"a tab writes blanks up to the stop",
       [](TextScreen& s) {
         s.MoveCursor(2, 3);
         s.PutText("\t");
       },
       {{2, 3, 8}}},
      {"a break on row 24 scrolls the window, not row 25",
       [](TextScreen& s) {
         s.MoveCursor(24, 1);
         s.PutLine("");
       },
       WholeRows(1, kWindowRows)},
      {"form feed", [](TextScreen& s) { s.PutText("\f"); }, WholeRows(1, kRows)},
      {"clear", [](TextScreen& s) { s.ClearScreen(); }, WholeRows(1, kRows)},
      {"cursor, pen, shape and bell change no cell",
       [](TextScreen& s) {
         s.MoveCursor(9, 9);
         s.SetColors(14, 1);
         s.SetCursorShape(1, 4, 8);
         s.PutText("\a");
         s.PutText("\x1c\x1d\x1e\x1f\x0b");
         s.RingBell();
       },
       {}},
      {"writing on a hidden page",
       [](TextScreen& s) {
         s.SelectPages(kDialogPage, kShownPage);
         s.PutLine("hidden");
         s.ClearScreen();
       },
       {}},
      {"copy onto a hidden page", [](TextScreen& s) { s.CopyPage(kShownPage, kDialogPage); }, {}},
      {"copy of a page onto itself", [](TextScreen& s) { s.CopyPage(kShownPage, kShownPage); }, {}},
      {"copy onto the shown page", [](TextScreen& s) { s.CopyPage(kDialogPage, kShownPage); },
       WholeRows(1, kRows)},
      {"another page shown", [](TextScreen& s) { s.SelectPages(kShownPage, kDialogPage); },
       WholeRows(1, kRows)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextScreen screen(BlankPage(), 1, 1);
    screen.TakeFrame();
    c.act(screen);
    EXPECT_EQ(Spans(screen.TakeFrame().damage), c.damage);
    EXPECT_EQ(Spans(screen.TakeFrame().damage), std::vector<RowSpan>{}) << "and then nothing";
  }
}

// The scroll a start cursor on row 25 asks for happens with the first call
// after the frame of the start screen, and is damage of that call's frame.
TEST(ScreenDamageTest, TheStartScrollIsDamageOfTheFrameItHappensIn) {
  TextScreen screen(BlankPage(), kRows, 1);
  screen.TakeFrame();
  screen.MoveCursor(1, 1);
  EXPECT_EQ(Spans(screen.TakeFrame().damage), WholeRows(1, kWindowRows));
}

}  // namespace
}  // namespace glyphsmith::console
