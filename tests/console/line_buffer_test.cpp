/*
 * Checks the text, edit position and insert state that LineBuffer keeps, and the LineChange each
 * edit returns to tell an echo which cells to redraw. Edits are wrapped as callables so that both
 * tests can keep them in tables. The first test compares single edits with exact expected results;
 * the second applies long random sequences and replays each change into a simulated row of cells,
 * which must keep matching the text.
 */
#include "console/line_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace glyphsmith::console {
namespace {

using Edit = std::function<LineChange(LineBuffer&)>;

// A line with `text` typed into it, the edit position at its end, insert off.
LineBuffer Typed(std::string_view text) {
  LineBuffer line;
  for (const char c : text)
    line.EnterByte(c);
  return line;
}

const std::string kFull(kMaxLineLength, 'a');

// Wraps a LineBuffer method that takes no argument. EnterByte needs its byte, so Enter below wraps
// that one.
Edit Op(LineChange (LineBuffer::*op)()) {
  return [op](LineBuffer& line) { return (line.*op)(); };
}
Edit Enter(char c) {
  return [c](LineBuffer& line) { return line.EnterByte(c); };
}

// Expected change for redrawn text. `oldLength` is the length before the edit, so an echo can
// blank what a shorter text leaves behind: Backspace on "abc" gives Rewrite(2, 3), and cell 2
// becomes blank.
LineChange Rewrite(std::size_t from, std::size_t oldLength) {
  return LineChange{.rewriteFrom = from, .oldLength = oldLength};
}
// Takes a change so that flags can be added to a rewrite, as in Moved(Rewrite(2, 2)) for a right
// arrow that appends a blank.
LineChange Moved(LineChange change = {}) {
  change.moved = true;
  return change;
}
LineChange Refused(LineChange change = {}) {
  change.refused = true;
  return change;
}

struct EditCase {
  const char* name;
  std::string typed;
  std::vector<Edit> before;  // their changes are not checked
  Edit edit;
  // From here on, the state and the change expected after `edit`.
  std::string text;
  std::size_t pos;
  bool insert;
  LineChange change;
};

// What each edit tells the echo: where the text starts to differ from what is
// shown, how far the old text reached, whether the cursor must follow a move.
TEST(LineBufferTest, EachEditSaysWhatTheEchoMustShow) {
  const Edit home = Op(&LineBuffer::Home);
  const Edit ins = Op(&LineBuffer::ToggleInsert);
  const Edit right = Op(&LineBuffer::Right);
  const Edit backspace = Op(&LineBuffer::Backspace);
  const Edit del = Op(&LineBuffer::Delete);
  const Edit deleteToEnd = Op(&LineBuffer::DeleteToEnd);
  const Edit erase = Op(&LineBuffer::Erase);
  // Goes to the next multiple of 8. With insert off it overwrites, so from position 0 of
  // "abcdefghij" eight blanks replace "abcdefgh" and "ij" stays.
  const Edit tab = Op(&LineBuffer::Tab);
  const std::string full = kFull;
  // 253 bytes, two short of the limit. A tab from there would need three blanks to reach 256; two
  // fit and the third is refused, so the change carries both a rewrite and a refusal.
  const std::string nearlyFull = kFull.substr(2);
  // In these cases arrows, End, Ctrl+End and Esc turn insert off, even where the text and position
  // stay as they were; typing, Del, Tab and refused edits leave it on. Ctrl+Left from position 7
  // of "ab,cd  " skips the two blanks to 5, then the word to 3. Ctrl+Right from 0 in "ab,-cd"
  // passes "ab" and both separators to 4.
  const EditCase cases[] = {
      {"a byte at the end", "ab", {}, Enter('c'), "abc", 3, false, Rewrite(2, 2)},
      {"a byte replaces", "abc", {home}, Enter('X'), "Xbc", 1, false, Rewrite(0, 3)},
      {"a byte put in before", "abc", {home, ins}, Enter('X'), "Xabc", 1, true, Rewrite(0, 3)},
      {"replacing in a full line",
       full,
       {home},
       Enter('b'),
       'b' + full.substr(1),
       1,
       false,
       Rewrite(0, 255)},
      {"the 256th byte", full, {}, Enter('b'), full, 255, false, Refused()},
      {"the 256th byte with insert on", full, {home, ins}, Enter('b'), full, 0, true, Refused()},
      {"Backspace at the end", "abc", {}, backspace, "ab", 2, false, Rewrite(2, 3)},
      {"Backspace at 0", "abc", {home}, backspace, "bc", 0, false, Rewrite(0, 3)},
      {"Backspace on nothing", "", {}, backspace, "", 0, false, {}},
      {"Del keeps insert", "abc", {home, ins}, del, "bc", 0, true, Rewrite(0, 3)},
      {"Del at the end", "abc", {}, del, "abc", 3, false, {}},
      {"right arrow at the end", "ab", {ins}, right, "ab ", 3, false, Moved(Rewrite(2, 2))},
      {"right arrow inside", "ab", {home, ins}, right, "ab", 1, false, Moved()},
      {"right arrow at the end of a full line", full, {ins}, right, full, 255, true, Refused()},
      {"left arrow at 0", "ab", {home, ins}, Op(&LineBuffer::Left), "ab", 0, false, {}},
      {"Home at 0 still moves", "ab", {home}, home, "ab", 0, false, Moved()},
      {"End", "ab", {home, ins}, Op(&LineBuffer::End), "ab", 2, false, Moved()},
      {"Ctrl+Left over separators and a word",
       "ab,cd  ",
       {},
       Op(&LineBuffer::WordLeft),
       "ab,cd  ",
       3,
       false,
       Moved()},
      {"Ctrl+Right over a word and separators",
       "ab,-cd",
       {home},
       Op(&LineBuffer::WordRight),
       "ab,-cd",
       4,
       false,
       Moved()},
      {"Ctrl+End", "abcdef", {home, right, ins}, deleteToEnd, "a", 1, false, Rewrite(1, 6)},
      {"Ctrl+End at the end", "abc", {ins}, deleteToEnd, "abc", 3, false, {}},
      {"Esc", "abc", {ins}, erase, "", 0, false, Rewrite(0, 3)},
      {"Esc on nothing", "", {ins}, erase, "", 0, false, {}},
      {"Tab replacing", "abcdefghij", {home}, tab, "        ij", 8, false, Rewrite(0, 10)},
      {"Tab putting blanks in", "ab", {home, ins}, tab, "        ab", 8, true, Rewrite(0, 2)},
      {"Tab stopped by the limit",
       nearlyFull,
       {},
       tab,
       nearlyFull + "  ",
       255,
       false,
       Refused(Rewrite(253, 253))},
      {"Tab refused whole", full, {home, ins}, tab, full, 0, true, Refused()},
      {"10", "ab", {ins}, Op(&LineBuffer::InsertOff), "ab", 2, false, {}},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    LineBuffer line = Typed(c.typed);
    for (const Edit& edit : c.before)
      edit(line);
    const LineChange change = c.edit(line);
    EXPECT_EQ(line.text(), c.text);
    EXPECT_EQ(line.pos(), c.pos);
    EXPECT_EQ(line.insert(), c.insert);
    EXPECT_EQ(change.rewriteFrom, c.change.rewriteFrom);
    // Without a rewrite there is no old text to cover, so oldLength is not compared.
    if (c.change.rewriteFrom) {
      EXPECT_EQ(change.oldLength, c.change.oldLength);
    }
    EXPECT_EQ(change.moved, c.change.moved);
    EXPECT_EQ(change.refused, c.change.refused);
  }
}

// Random edits, each echoed into a row of cells exactly as far as its change
// asks: the cells always read as the text followed by blanks, so no change
// leaves a stale byte on screen; the text never passes the limit, the edit
// position never leaves it, and a refused edit changes nothing beyond what
// it rewrites (a tab keeps the blanks before the one refused).
TEST(LineBufferTest, FollowingTheChangesAlwaysShowsTheText) {
  // The order matters: the weights below are matched to these entries by index, so a new edit
  // needs its weight at the same place.
  const std::vector<Edit> edits = {
      Enter('x'),
      Enter('7'),
      Enter(' '),
      Op(&LineBuffer::Backspace),
      Op(&LineBuffer::Delete),
      Op(&LineBuffer::Left),
      Op(&LineBuffer::Right),
      Op(&LineBuffer::Home),
      Op(&LineBuffer::End),
      Op(&LineBuffer::WordLeft),
      Op(&LineBuffer::WordRight),
      Op(&LineBuffer::DeleteToEnd),
      Op(&LineBuffer::Erase),
      Op(&LineBuffer::ToggleInsert),
      Op(&LineBuffer::Tab),
      Op(&LineBuffer::InsertOff),
  };
  // The fixed seed makes the engine give the same numbers on each run, though standard libraries
  // may turn them into different picks.
  std::mt19937 random(18);
  // Mostly bytes, so that the line reaches its limit now and then.
  std::discrete_distribution<std::size_t> pick(
      {40, 15, 15, 2, 2, 4, 4, 2, 2, 2, 2, 0.2, 0.1, 3, 4, 1});
  int refusals = 0;
  for (int run = 0; run < 40; ++run) {
    LineBuffer line;
    std::string cells(kMaxLineLength + 1, '.');  // '.': never written
    for (int step = 0; step < 600; ++step) {
      // Copies taken before the edit, so that a refused one can be compared with the state it
      // found.
      const std::string text = line.text();
      const std::size_t pos = line.pos();
      const bool insert = line.insert();
      const std::size_t which = pick(random);
      const LineChange change = edits[which](line);
      SCOPED_TRACE(::testing::Message() << "run " << run << " step " << step << " edit " << which);
      if (change.refused) ++refusals;
      // A refusal that comes with a rewrite is left out, because a tab cut short by the limit does
      // change the text.
      if (change.refused && !change.rewriteFrom) {
        ASSERT_EQ(line.text(), text);
        ASSERT_EQ(line.pos(), pos);
        ASSERT_EQ(line.insert(), insert);
      }
      if (change.rewriteFrom) {
        // The longer of the new and old text sets the end. Erasing "abc" gives max(0, 3) = 3, so
        // three cells are blanked; typing a third byte gives max(3, 2) = 3.
        const std::size_t end = std::max(line.text().size(), change.oldLength);
        for (std::size_t i = *change.rewriteFrom; i < end; ++i)
          cells[i] = i < line.text().size() ? line.text()[i] : ' ';
      }
      const std::size_t length = line.text().size();
      ASSERT_LE(length, kMaxLineLength);
      ASSERT_LE(line.pos(), length);
      // Fails if a change starts too late or leaves out a rewrite.
      ASSERT_EQ(cells.substr(0, length), line.text());
      // Fails if oldLength is too short: Backspace on "abc" reporting 2 instead of 3 would leave
      // the "c" in cell 2.
      ASSERT_EQ(cells.find_first_not_of(" .", length), std::string::npos) << cells;
    }
  }
  // Without a single refusal the checks at the limit would have passed without testing anything.
  EXPECT_GT(refusals, 0) << "the edits never reached the limit";
}

}  // namespace
}  // namespace glyphsmith::console
