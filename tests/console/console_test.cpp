/*
 * Checks when a Console hands its screen to the terminal and when it sleeps for input, using a
 * FakeTerminal that counts frames, sleeps and bells. Text put on the console stays in its own
 * screen until a poll, a wait or the end sends a frame, and an unchanged screen is not sent again.
 * Press and Type make keys available at once, while Later holds them back until a sleep.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_terminal.h"

namespace glyphsmith::console {
namespace {

using testing::FakeTerminal;
namespace key = testing::key;

TEST(ConsoleTest, WritesReachTheTerminalOnlyWhenPolling) {
  FakeTerminal terminal;
  Console console(terminal);
  // 1920 separate writes, every cell of the picture rows.
  for (int row = 1; row <= 24; ++row) {
    for (int col = 1; col <= 80; ++col) {
      console.MoveCursor(row, col);
      console.PutText(std::string(1, static_cast<char>('A' + (row + col) % 26)));
    }
  }
  EXPECT_EQ(terminal.showCount(), 0);

  terminal.Press("q");
  EXPECT_EQ(console.PollKey(), "q");
  EXPECT_EQ(terminal.showCount(), 1);
  EXPECT_TRUE(terminal.shownCells() == console.screen().page(0));
  // Cell (1, 1) got 'A' + 2 % 26, a 'C'; cell (24, 80) got 'A' + 104 % 26, and 104 is 4 * 26, so
  // an 'A'.
  EXPECT_EQ(terminal.shownCells()[CellOffset(1, 1)].ch, 'A' + 2);
  EXPECT_EQ(terminal.shownCells()[CellOffset(24, 80)].ch, 'A' + (24 + 80) % 26);
}

TEST(ConsoleTest, UnchangedScreenIsNotSentAgain) {
  FakeTerminal terminal;
  Console console(terminal);
  console.PutText("x");
  terminal.Type("abc");
  EXPECT_EQ(console.PollKey(), "a");
  EXPECT_EQ(console.PollKey(), "b");
  EXPECT_EQ(terminal.showCount(), 1);

  console.MoveCursor(5, 5);
  console.PutText("y");
  EXPECT_EQ(console.PollKey(), "c");
  EXPECT_EQ(terminal.showCount(), 2);
  EXPECT_EQ(terminal.shownCells()[CellOffset(5, 5)].ch, 'y');
  EXPECT_EQ(terminal.shownFrame().cursorRow, 5);
  // Writing the 'y' in column 5 moved the cursor on by one.
  EXPECT_EQ(terminal.shownFrame().cursorCol, 6);
}

TEST(ConsoleTest, BellsReachTheNextFrame) {
  FakeTerminal terminal;
  Console console(terminal);
  console.PutText("\a\a");
  terminal.Press("k");
  console.PollKey();
  EXPECT_EQ(terminal.shownFrame().bells, 2);
  EXPECT_EQ(terminal.bells(), 2);

  // A refused press rings the bell too: it is taken after the frame went out,
  // so it is heard with the next one.
  for (std::size_t i = 0; i <= Keyboard::kTypeAheadCapacity; ++i)
    terminal.Press("z");
  // The loop pressed kTypeAheadCapacity + 1 keys, one more than fits, which makes exactly one
  // refused press and one bell.
  console.PollKey();
  EXPECT_EQ(terminal.bells(), 2);
  console.PollKey();
  EXPECT_EQ(terminal.shownFrame().bells, 1);
  EXPECT_EQ(terminal.bells(), 3);
}

TEST(ConsoleTest, EndShowsTheLastFrameOnce) {
  FakeTerminal terminal;
  {
    Console console(terminal);
    console.PutText("bye");
    console.End();
    EXPECT_TRUE(terminal.ended());
    EXPECT_EQ(terminal.showCount(), 1);
    EXPECT_EQ(terminal.shownCells()[CellOffset(1, 3)].ch, 'e');
    console.End();
  }
  // Counted after the scope closes, so that neither the second End nor the destructor may have
  // sent another frame.
  EXPECT_EQ(terminal.showCount(), 1);
}

TEST(ConsoleTest, DestructorEndsWithTheFinalScreen) {
  FakeTerminal terminal;
  {
    Console console(terminal);
    terminal.Press("k");
    console.PollKey();
    console.PutText("z");
  }
  EXPECT_TRUE(terminal.ended());
  // One frame came from the poll, before the 'z' was put, and one from the destructor.
  EXPECT_EQ(terminal.showCount(), 2);
  EXPECT_EQ(terminal.shownCells()[CellOffset(1, 1)].ch, 'z');
}

TEST(ConsoleTest, IdlePollSleepsOnceForInput) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> later;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"nothing arrives", {}, ""},
      {"a key arrives during the sleep", {{"q"}}, "q"},
      {"the sleep ends without a key", {{}, {"q"}}, ""},
  };
  for (const Case& c : cases) {
    FakeTerminal terminal;
    Console console(terminal);
    for (const auto& batch : c.later)
      terminal.Later(batch);
    // In the third case an empty batch ends the sleep; the poll then returns an empty string
    // instead of sleeping again for the 'q' in the second batch.
    EXPECT_EQ(console.PollKey(), c.expected) << c.name;
    EXPECT_EQ(terminal.awaitCount(), 1) << c.name;
  }
}

TEST(ConsoleTest, PollDoesNotSleepWhenATrapIsDue) {
  FakeTerminal terminal;
  Console console(terminal);
  int runs = 0;
  console.SetKeyTrapHandler(1, [&runs] { ++runs; });
  console.EnableKeyTrap(1);
  terminal.Press(key::kF1);
  EXPECT_EQ(console.PollKey(), "");
  EXPECT_EQ(terminal.awaitCount(), 0);
  // The poll only returns early for a due trap; its handler does not run until ServiceKeyTraps.
  EXPECT_EQ(runs, 0);
  console.ServiceKeyTraps();
  EXPECT_EQ(runs, 1);
}

// A loop that polls without servicing traps (the error bar) must not spin on
// a trap that stays due: after one empty poll it sleeps like any idle poll.
TEST(ConsoleTest, ADueTrapThatIsNotServicedDoesNotKeepThePollAwake) {
  FakeTerminal terminal;
  Console console(terminal);
  console.SetKeyTrapHandler(1, [] {});
  console.EnableKeyTrap(1);
  terminal.Press(key::kF1);
  terminal.Later({"x"});
  EXPECT_EQ(console.PollKey(), "");
  EXPECT_EQ(terminal.awaitCount(), 0);
  EXPECT_EQ(console.PollKey(), "x");
  EXPECT_EQ(terminal.awaitCount(), 1);
  // Servicing reopens the report for the next trap that becomes due.
  console.ServiceKeyTraps();
  terminal.Press(key::kF1);
  EXPECT_EQ(console.PollKey(), "");
  // Still the 1 from the poll that got the 'x', so this poll returned without a sleep.
  EXPECT_EQ(terminal.awaitCount(), 1);
}

TEST(ConsoleTest, WaitShowsTheScreenThenLeavesTheKey) {
  FakeTerminal terminal;
  Console console(terminal);
  console.PutText("help");
  terminal.Press("a");
  terminal.Later({"b"});
  console.WaitForKey();
  EXPECT_EQ(terminal.showCount(), 1);
  EXPECT_EQ(terminal.shownCells()[CellOffset(1, 4)].ch, 'p');
  // The wait took no key, so the pressed one is still first in line.
  EXPECT_EQ(console.PollKey(), "a");
  EXPECT_EQ(console.PollKey(), "b");
}

}  // namespace
}  // namespace glyphsmith::console
