// Undo and redo on a real terminal: Alt+Z, Alt+Backspace and Alt+Y as an
// xterm sends them (ESC and the key), read back from the screen.

#include <gtest/gtest.h>

#include <string>

#include "e2e/editor_checks.h"
#include "e2e/pty_session.h"

namespace glyphsmith::e2e {
namespace {

constexpr const char* kFullBlock = "\u2588";   // 219
constexpr const char* kLightShade = "\u2591";  // 176
constexpr const char* kUpperHalf = "\u2580";   // 223, the swatch

const std::string kAltZ = "\x1bz";
const std::string kAltBackspace = "\x1b\x7f";
const std::string kAltY = "\x1by";

// Sends `key` and waits until (row, col) shows `glyph` with the cursor on `cursor`.
::testing::AssertionResult Shows(PtySession& session, std::string_view key, int row, int col,
                                 std::string_view glyph, ScreenPos cursor) {
  session.Send(key);
  if (session.WaitFor([&](const PtySession& s) {
        return s.Cell(row, col).glyph == glyph && s.CursorPos() == cursor;
      })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "after " << ::testing::PrintToString(std::string(key)) << ":\n"
         << session.ScreenDump();
}

TEST(UndoE2eTest, AltZAndAltBackspaceUndoAltYRedoes) {
  PtySession session;
  ASSERT_TRUE(EditorStarted(session));

  ASSERT_TRUE(Shows(session, "r", 1, 1, kFullBlock, {1, 2}));
  ASSERT_TRUE(Shows(session, "q", 1, 2, kLightShade, {1, 3}));
  // Undo, back to the cell each step changed.
  ASSERT_TRUE(Shows(session, kAltZ, 1, 2, " ", {1, 2}));
  EXPECT_EQ(session.Cell(1, 1).glyph, kFullBlock);
  ASSERT_TRUE(Shows(session, kAltBackspace, 1, 1, " ", {1, 1}));
  ASSERT_TRUE(session.WaitForScreenStable());
  EXPECT_EQ(session.RowText(1), "");

  // Redo both; then there is nothing left to redo, and Alt+Y beeps.
  ASSERT_TRUE(Shows(session, kAltY, 1, 1, kFullBlock, {1, 1}));
  ASSERT_TRUE(Shows(session, kAltY, 1, 2, kLightShade, {1, 2}));
  const int bells = session.Bells();
  session.Send(kAltY);
  EXPECT_TRUE(session.WaitFor([&](const PtySession& s) { return s.Bells() == bells + 1; }))
      << "no beep with nothing to redo";
  ASSERT_TRUE(session.WaitForScreenStable());

  for (int col : {1, 2}) {
    SCOPED_TRACE("column " + std::to_string(col));
    EXPECT_EQ(session.Cell(1, col).fg, 1);
    EXPECT_EQ(session.Cell(1, col).bg, 0);
  }
  EXPECT_EQ(session.Text(1, 1, 2), std::string(kFullBlock) + kLightShade);
  EXPECT_EQ(session.Text(1, 3, 1), " ");
  EXPECT_EQ(session.Text(25, 1, 15), "Glyphsmith v1.0");
  EXPECT_EQ(session.Text(25, 53, 28), "Press F1 for help, Esc exits");
  ExpectCell(session, 25, 41, kUpperHalf, 1, 0);

  QuitWithEsc(session);
}

// A redo that beeps is still a key that marks the cursor's cell: the help
// opened next puts the cursor back there, not on the cell stamped before.
TEST(UndoE2eTest, TheHelpAfterABeepingRedoComesBackToTheCursor) {
  PtySession session;
  ASSERT_TRUE(EditorStarted(session));
  ASSERT_TRUE(Shows(session, "r", 1, 1, kFullBlock, {1, 2}));
  const int bells = session.Bells();
  session.Send(kAltY);
  ASSERT_TRUE(session.WaitFor([&](const PtySession& s) { return s.Bells() == bells + 1; }))
      << "no beep with nothing to redo";
  session.SendKeys({Key::kF1});
  ASSERT_TRUE(session.WaitForText(21, 11, "P")) << session.ScreenDump();
  session.SendKeys({Key::kF1});  // closes the help and opens nothing
  EXPECT_TRUE(session.WaitFor([](const PtySession& s) {
    return s.Cell(21, 11).glyph == " " && s.CursorPos() == ScreenPos{1, 2};
  })) << session.ScreenDump();
  QuitWithEsc(session);
}

// In typing mode the undo keys are not typed: a typed letter is taken back,
// and typing mode and its mark stay on.
TEST(UndoE2eTest, UndoInTypingModeKeepsTypingOn) {
  PtySession session;
  ASSERT_TRUE(EditorStarted(session));
  session.SendKeys({Key::kDown, "t"});
  ASSERT_TRUE(session.WaitForText(25, 40, "T")) << session.ScreenDump();
  ASSERT_TRUE(Shows(session, "H", 2, 1, "H", {2, 2}));
  ASSERT_TRUE(Shows(session, "i", 2, 2, "i", {2, 3}));
  ASSERT_TRUE(Shows(session, kAltZ, 2, 2, " ", {2, 2}));
  ASSERT_TRUE(Shows(session, "o", 2, 2, "o", {2, 3}));
  ASSERT_TRUE(session.WaitForScreenStable());
  EXPECT_EQ(session.RowText(2), "Ho");
  EXPECT_EQ(session.Text(25, 40, 1), "T");

  QuitWithEsc(session);
}

}  // namespace
}  // namespace glyphsmith::e2e
