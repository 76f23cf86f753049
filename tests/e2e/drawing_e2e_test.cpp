// Drawing a small picture with real key sequences on a real terminal: cursor
// keys with wrap-around, stamps, typing mode and the blink toggle, read back
// as the user sees them.

#include <gtest/gtest.h>

#include <string>

#include "e2e/editor_checks.h"
#include "e2e/pty_session.h"

namespace glyphsmith::e2e {
namespace {

constexpr const char* kUpperHalf = "\u2580";    // 223
constexpr const char* kLightShade = "\u2591";   // 176
constexpr const char* kMediumShade = "\u2592";  // 177
constexpr const char* kFullBlock = "\u2588";    // 219

struct Expected {
  int row, col;
  const char* glyph;
  bool blink;
};

TEST(DrawingE2eTest, DrawsAPictureWithStampsTypingAndBlink) {
  PtySession session;
  ASSERT_TRUE(EditorStarted(session));

  // Stamps in the start-up pen, blue on black, with moves in between.
  session.SendKeys({"a", Key::kRight, "q", Key::kDown, "r"});
  // Typing mode writes the letters that are otherwise commands.
  session.SendKeys({"t"});
  ASSERT_TRUE(session.WaitForText(25, 40, "T")) << session.ScreenDump();
  session.SendKeys({"H", "i", Key::kEnter});
  ASSERT_TRUE(session.WaitForText(25, 40, " ")) << session.ScreenDump();
  // Back onto the "H" and make it blink.
  session.SendKeys({Key::kLeft, Key::kLeft, "b"});
  // Backspace to column 1, Left wraps to column 80 of the same row, Up wraps
  // from row 1 to row 24: two stamps in the last cell, which never scroll.
  session.SendKeys({Key::kBackspace, Key::kBackspace, Key::kBackspace, Key::kBackspace, Key::kLeft,
                    Key::kUp, Key::kUp, "e", "w"});
  ASSERT_TRUE(session.WaitFor([](const PtySession& s) {
    return s.Cell(24, 80).glyph == kMediumShade;
  })) << session.ScreenDump();
  ASSERT_TRUE(session.WaitForScreenStable());

  const Expected drawn[] = {
      {1, 1, kUpperHalf, false}, {1, 3, kLightShade, false}, {2, 4, kFullBlock, false},
      {2, 5, "H", true},         {2, 6, "i", false},         {24, 80, kMediumShade, false},
  };
  for (const Expected& e : drawn) {
    SCOPED_TRACE("cell (" + std::to_string(e.row) + ", " + std::to_string(e.col) + ")");
    const ScreenCell cell = session.Cell(e.row, e.col);
    EXPECT_EQ(cell.glyph, e.glyph) << session.ScreenDump();
    EXPECT_EQ(cell.fg, 1);
    EXPECT_EQ(cell.bg, 0);
    EXPECT_EQ(cell.blink, e.blink);
  }
  EXPECT_EQ(session.Text(1, 2, 1), " ");
  EXPECT_EQ(session.Text(2, 7, 1), " ") << "Enter was typed";
  EXPECT_EQ(session.Text(24, 79, 1), " ");
  EXPECT_EQ(session.Text(25, 1, 15), "Glyphsmith v1.0") << "the status line moved";
  EXPECT_EQ(session.Cell(25, 41).glyph, kUpperHalf);
  EXPECT_FALSE(session.Cell(25, 41).blink) << "the blink toggle changed the pen";
  EXPECT_EQ(session.CursorPos(), (ScreenPos{24, 80}));

  session.Send(Key::kEsc);
  const auto status = session.WaitForExit();
  ASSERT_TRUE(status) << "Esc did not end the editor:\n" << session.ScreenDump();
  EXPECT_TRUE(status->ExitedWith(0)) << *status;
}

}  // namespace
}  // namespace glyphsmith::e2e
