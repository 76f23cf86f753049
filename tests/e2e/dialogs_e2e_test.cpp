// The four function-key dialogs as a user meets them on a real terminal: the
// ways terminals send F1 to F4, one pick in each chooser and its effect on the
// next stamp, and the key that closes the help screen.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "e2e/editor_checks.h"
#include "e2e/pty_session.h"

namespace glyphsmith::e2e {
namespace {

// F5: a key no command uses, so closing the help screen with it changes nothing.
constexpr std::string_view kUnusedKey = "\x1b[15~";

struct DialogTitle {
  const char* name;
  int row;
  int col;
  std::string_view text;
};

constexpr DialogTitle kDialogs[] = {
    {"help", 3, 12, "Glyphsmith help"},
    {"foreground chooser", 11, 22, "Choose foreground color"},
    {"background chooser", 11, 29, "Choose background color"},
    {"brush chooser", 4, 31, "Choose custom brush"},
};

::testing::AssertionResult Opened(PtySession& session, const DialogTitle& dialog) {
  if (!session.WaitForText(dialog.row, dialog.col, dialog.text)) {
    return ::testing::AssertionFailure() << "the " << dialog.name << " did not open:\n"
                                         << session.ScreenDump();
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ScreenBackTo(PtySession& session, const std::string& before) {
  if (!session.WaitFor([&](const PtySession& s) { return s.Snapshot() == before; })) {
    return ::testing::AssertionFailure() << "the screen did not come back:\n"
                                         << session.ScreenDump();
  }
  return ::testing::AssertionSuccess();
}

// Each dialog opens in turn and closes again on the same run, so every close
// must have armed the four traps again.
TEST(DialogsE2eTest, FunctionKeysOpenTheirDialogsAsEachTerminalSendsThem) {
  struct Family {
    const char* name;
    std::string_view keys[4];
  };
  const Family families[] = {
      {"xterm", {Key::kF1, Key::kF2, Key::kF3, Key::kF4}},
      {"VT220 and tmux", {Key::kF1Vt, Key::kF2Vt, Key::kF3Vt, Key::kF4Vt}},
      {"Alt+1 to Alt+4",
       {"\x1b"
        "1",
        "\x1b"
        "2",
        "\x1b"
        "3",
        "\x1b"
        "4"}},
  };
  for (const Family& family : families) {
    SCOPED_TRACE(family.name);
    PtySession session;
    ASSERT_TRUE(EditorStarted(session));
    const std::string before = session.Snapshot();
    for (int n = 0; n < 4; ++n) {
      const DialogTitle& dialog = kDialogs[n];
      SCOPED_TRACE(dialog.name);
      session.SendKeys({family.keys[n]});
      ASSERT_TRUE(Opened(session, dialog));
      // The help closes on any key; a chooser only on Enter, here without a change.
      session.SendKeys({n == 0 ? kUnusedKey : Key::kEnter});
      ASSERT_TRUE(ScreenBackTo(session, before));
      EXPECT_EQ(session.CursorPos(), (ScreenPos{1, 1}));
    }
    QuitWithEsc(session);
  }
}

TEST(DialogsE2eTest, AForegroundPickColoursTheSwatchAndTheNextStamp) {
  PtySession session;
  ASSERT_TRUE(EditorStarted(session));

  session.SendKeys({Key::kF2});
  ASSERT_TRUE(Opened(session, kDialogs[1]));
  EXPECT_EQ(session.CursorPos(), (ScreenPos{12, 23})) << "not on the swatch of colour 1";
  session.SendKeys({Key::kRight, Key::kRight, Key::kEnter});
  ASSERT_TRUE(session.WaitFor([](const PtySession& s) { return s.Cell(25, 41).fg == 3; }))
      << session.ScreenDump();
  ExpectCell(session, 25, 41, "\u2580", 3, 0);
  EXPECT_EQ(session.CursorPos(), (ScreenPos{1, 1}));

  session.SendKeys({"q"});
  ASSERT_TRUE(session.WaitForText(1, 1, "\u2591")) << session.ScreenDump();
  ExpectCell(session, 1, 1, "\u2591", 3, 0);
  QuitWithEsc(session);
}

TEST(DialogsE2eTest, ABackgroundPickColoursTheSwatchAndTheNextStamp) {
  PtySession session;
  ASSERT_TRUE(EditorStarted(session));

  session.SendKeys({Key::kF3});
  ASSERT_TRUE(Opened(session, kDialogs[2]));
  EXPECT_EQ(session.CursorPos(), (ScreenPos{12, 29})) << "not on the swatch of colour 0";
  session.SendKeys({Key::kRight, Key::kRight, Key::kEnter});
  ASSERT_TRUE(session.WaitFor([](const PtySession& s) { return s.Cell(25, 41).bg == 2; }))
      << session.ScreenDump();
  ExpectCell(session, 25, 41, "\u2580", 1, 2);

  session.SendKeys({"w"});
  ASSERT_TRUE(session.WaitForText(1, 1, "\u2592")) << session.ScreenDump();
  ExpectCell(session, 1, 1, "\u2592", 1, 2);
  QuitWithEsc(session);
}

TEST(DialogsE2eTest, ABrushPickShowsInTheStatusLineAndCStampsIt) {
  PtySession session;
  ASSERT_TRUE(EditorStarted(session));

  session.SendKeys({Key::kF4});
  ASSERT_TRUE(Opened(session, kDialogs[3]));
  EXPECT_EQ(session.CursorPos(), (ScreenPos{5, 35})) << "not on the initial brush, character 4";
  // One row down and one column right of character 4 is character 21.
  session.SendKeys({Key::kDown, Key::kRight, Key::kEnter});
  ASSERT_TRUE(session.WaitForText(25, 42, "\u00A7")) << session.ScreenDump();
  ExpectCell(session, 25, 42, "\u00A7", 14, 1);
  EXPECT_EQ(session.CursorPos(), (ScreenPos{1, 1}));

  session.SendKeys({"c"});
  ASSERT_TRUE(session.WaitForText(1, 1, "\u00A7")) << session.ScreenDump();
  ExpectCell(session, 1, 1, "\u00A7", 1, 0);
  QuitWithEsc(session);
}

TEST(DialogsE2eTest, TheKeyThatClosesTheHelpGoesToTheEditor) {
  PtySession session;
  ASSERT_TRUE(EditorStarted(session));
  const std::string before = session.Snapshot();

  session.SendKeys({Key::kF1});
  ASSERT_TRUE(Opened(session, kDialogs[0]));
  const ScreenCell prompt = session.Cell(21, 11);
  EXPECT_EQ(prompt.glyph, "P");
  EXPECT_EQ(prompt.fg, 15);
  EXPECT_EQ(prompt.bg, 4);
  EXPECT_TRUE(prompt.blink);
  EXPECT_EQ(session.CursorPos(), (ScreenPos{21, 11}));

  // F1 while the help is open is an ordinary key: it closes the help and opens nothing.
  session.SendKeys({Key::kF1});
  ASSERT_TRUE(ScreenBackTo(session, before));
  ASSERT_TRUE(session.WaitForScreenStable());
  EXPECT_EQ(session.Snapshot(), before) << session.ScreenDump();

  // A drawing key closes it and then stamps at the cursor.
  session.SendKeys({Key::kF1});
  ASSERT_TRUE(Opened(session, kDialogs[0]));
  session.SendKeys({"q"});
  ASSERT_TRUE(session.WaitForText(1, 1, "\u2591")) << session.ScreenDump();
  EXPECT_EQ(session.Text(3, 12, 15), std::string(15, ' ')) << session.ScreenDump();
  ExpectCell(session, 1, 1, "\u2591", 1, 0);
  QuitWithEsc(session);
}

}  // namespace
}  // namespace glyphsmith::e2e
