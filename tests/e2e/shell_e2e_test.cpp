// The program's outer shell as a user meets it on a real terminal: start-up,
// the information text, the ways it ends, and keys it must not mistake for Esc.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e/editor_checks.h"
#include "e2e/pty_session.h"

namespace glyphsmith::e2e {
namespace {

constexpr const char* kEarlierRow1 = "$ earlier output of the shell";
constexpr const char* kEarlierRow2 = "$ glyphsmith";

// The program as started from a shell prompt, below two lines of earlier text;
// the cursor waits at (3, 1).
PtyOptions FromShell(std::vector<std::string> args = {}) {
  PtyOptions options;
  options.args = std::move(args);
  options.earlierContent = std::string(kEarlierRow1) + "\r\n" + kEarlierRow2 + "\r\n";
  return options;
}

PtyOptions OnTerminal(std::string term) {
  PtyOptions options;
  options.term = std::move(term);
  return options;
}

void ExpectEarlierContentBack(const PtySession& session) {
  ExpectTerminalGivenBack(session, {kEarlierRow1, kEarlierRow2});
}

TEST(ShellE2eTest, StartUpScreen) {
  PtySession session(FromShell());
  ASSERT_TRUE(EditorStarted(session));
  ASSERT_TRUE(session.WaitForText(25, 1, "Glyphsmith v1.0")) << session.ScreenDump();

  std::string notBlank;
  for (int row = 1; row <= 24; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const ScreenCell cell = session.Cell(row, col);
      if (cell.glyph != " " || cell.bg != 0) {
        notBlank += " (" + std::to_string(row) + "," + std::to_string(col) + ")";
      }
    }
  }
  EXPECT_EQ(notBlank, "") << "cells of the picture that are not blank on black";
  EXPECT_EQ(session.CursorPos(), (ScreenPos{1, 1}));
  EXPECT_TRUE(session.CursorVisible());

  // Row 25: the title in yellow on blue, with the typing mark (blank) at 40,
  // the swatch in the pen colours 1 on 0 at 41 and the brush, character 4,
  // at 42.
  EXPECT_EQ(session.Text(25, 53, 28), "Press F1 for help, Esc exits");
  EXPECT_EQ(session.Text(25, 16, 25), std::string(25, ' '));
  EXPECT_EQ(session.Text(25, 43, 10), std::string(10, ' '));
  for (int col = 1; col <= 80; ++col) {
    if (col == 41) continue;
    SCOPED_TRACE("row 25, column " + std::to_string(col));
    const ScreenCell cell = session.Cell(25, col);
    EXPECT_EQ(cell.fg, 14);
    EXPECT_EQ(cell.bg, 1);
    EXPECT_FALSE(cell.blink);
  }
  const ScreenCell swatch = session.Cell(25, 41);
  EXPECT_EQ(swatch.glyph, "\u2580");
  EXPECT_EQ(swatch.fg, 1);
  EXPECT_EQ(swatch.bg, 0);
  EXPECT_FALSE(swatch.blink);
  EXPECT_EQ(session.Cell(25, 42).glyph, "\u2666");
}

TEST(ShellE2eTest, EscEndsAndGivesTheTerminalBack) {
  PtySession session(FromShell());
  ASSERT_TRUE(EditorStarted(session));

  session.Send(Key::kEsc);
  const auto status = session.WaitForExit();
  ASSERT_TRUE(status) << "still running after Esc:\n" << session.ScreenDump();
  EXPECT_TRUE(status->ExitedWith(0)) << *status;
  ExpectEarlierContentBack(session);
  EXPECT_EQ(session.RowText(3), "");
  EXPECT_EQ(session.CursorPos(), (ScreenPos{3, 1}));
  EXPECT_TRUE(session.NoProcessLeft());
}

TEST(ShellE2eTest, AnyTailPrintsTheInformationText) {
  const std::vector<std::string> tails[] = {{"x"}, {"/?"}, {"\t"}, {" ", "x"}};
  for (const std::vector<std::string>& args : tails) {
    SCOPED_TRACE("arguments \"" + args.back() + "\"");
    PtySession session(FromShell(args));
    const auto status = session.WaitForExit(kStartTimeout);
    ASSERT_TRUE(status) << session.ScreenDump();
    EXPECT_TRUE(status->ExitedWith(0)) << *status;

    EXPECT_EQ(session.RowText(1), kEarlierRow1) << session.ScreenDump();
    EXPECT_EQ(session.RowText(2), kEarlierRow2);
    EXPECT_EQ(session.RowText(3), "Glyphsmith v1.0");
    EXPECT_EQ(session.RowText(4), "");
    EXPECT_EQ(session.RowText(5), "This program creates ASCII graphics. For more");
    EXPECT_EQ(session.RowText(6), "information, see GLYPHSMT.TXT.");
    EXPECT_EQ(session.RowText(7), "");
    EXPECT_NE(session.RowText(8), "") << "no credit line";
    EXPECT_EQ(session.RowText(9), "");
    EXPECT_EQ(session.CursorPos(), (ScreenPos{9, 1}));

    EXPECT_FALSE(session.AltScreenEverUsed());
    EXPECT_EQ(session.Transcript().find('\x1b'), std::string::npos)
        << "the information text is not plain text";
    EXPECT_TRUE(session.ModesAsFound());
    EXPECT_TRUE(session.NoProcessLeft());
  }
}

// Sequences a terminal may send that name no key of the program, and Alt+x:
// none of them is Esc, and none may draw or open anything.
TEST(ShellE2eTest, ForeignSequencesAreNotEsc) {
  PtySession session(FromShell());
  ASSERT_TRUE(EditorStarted(session));
  const std::string before = session.Snapshot();

  session.SendKeys({
      "\x1b[25~",   // F13
      "\x1b[I",     // focus in
      "\x1b[O",     // focus out
      "\x1b[M !!",  // X10 mouse report: button 1 pressed at (1, 1)
      "\x1b[200~",  // bracketed paste start
      "\x1b[201~",  // bracketed paste end
      "\x1bx",      // Alt+x
  });
  ASSERT_TRUE(session.WaitForScreenStable());
  ASSERT_TRUE(session.Running()) << session.ScreenDump();
  EXPECT_TRUE(session.AltScreen());
  EXPECT_EQ(session.Snapshot(), before) << session.ScreenDump();
  EXPECT_EQ(session.CursorPos(), (ScreenPos{1, 1}));

  session.Send(Key::kEsc);
  const auto status = session.WaitForExit();
  ASSERT_TRUE(status) << "Esc did not end the editor:\n" << session.ScreenDump();
  EXPECT_TRUE(status->ExitedWith(0)) << *status;
}

// A slow link or a busy multiplexer may deliver a key's sequence in two
// pieces. In typing mode a piece read as keys of its own would type into the
// picture, so each piece here comes well after the short Esc wait.
TEST(ShellE2eTest, ASequenceSplitAcrossReadsIsStillOneKey) {
  PtySession session(FromShell());
  ASSERT_TRUE(EditorStarted(session));
  session.SendKeys({"t"});
  ASSERT_TRUE(session.WaitForText(25, 40, "T")) << session.ScreenDump();

  const auto sendSplit = [&session](std::string_view first, std::string_view rest) {
    session.Send(first);
    session.PumpFor(Millis{300});
    session.Send(rest);
  };
  sendSplit("\x1b[1", "5~");  // F5: nothing
  sendSplit("\x1b[", "B");    // down
  sendSplit("\x1bO", "C");    // right, in application mode
  ASSERT_TRUE(session.WaitFor([](const PtySession& s) {
    return s.CursorPos() == ScreenPos{2, 2};
  })) << session.ScreenDump();
  sendSplit("\xe2\x96", "\x91");  // a shade character typed, split inside its UTF-8
  ASSERT_TRUE(session.WaitForText(2, 2, "\u2591")) << session.ScreenDump();
  EXPECT_EQ(session.RowText(1), "") << session.ScreenDump();
  EXPECT_EQ(session.RowText(2), " \u2591");
  EXPECT_EQ(session.CursorPos(), (ScreenPos{2, 3}));

  // An Esc after a fragment that never finished still ends the editor.
  session.Send("\x1b[1");
  session.PumpFor(Millis{300});
  QuitWithEsc(session);
}

// The help screen waits for any key press. Keys that the program has no key
// string for still end the wait; what the terminal sends on its own does not.
TEST(ShellE2eTest, KeysWithoutAKeyStringCloseTheHelp) {
  PtySession session(FromShell());
  ASSERT_TRUE(EditorStarted(session));
  const std::string before = session.Snapshot();
  const std::string_view presses[] = {
      "\x1b[25~",                 // F13
      std::string_view("\0", 1),  // Ctrl+Space
      "\xe2\x82\xac",             // a character with no code page 437 form
      "\x1b\r",                   // Alt+Enter
  };
  for (const std::string_view press : presses) {
    SCOPED_TRACE("press \"" + std::string(press) + "\"");
    session.SendKeys({Key::kF1});
    ASSERT_TRUE(session.WaitForText(3, 12, "Glyphsmith help")) << session.ScreenDump();
    session.SendKeys({"\x1b[I", "\x1b[M !!", "\x1b[12;40R"});  // focus, mouse, cursor report
    ASSERT_TRUE(session.WaitForScreenStable());
    ASSERT_EQ(session.Text(3, 12, 15), "Glyphsmith help") << "closed by a report";
    session.SendKeys({press});
    ASSERT_TRUE(session.WaitFor([&](const PtySession& s) { return s.Snapshot() == before; }))
        << "the help did not close:\n"
        << session.ScreenDump();
  }
  QuitWithEsc(session);
}

// Shift+F1 to Shift+F4 are the trap keys too; the Linux console and rxvt send
// them as VT220 numbers that xterm uses for F13 and up. (rxvt's Shift+F1 and
// Shift+F2 are its F11 and F12 and cannot reach a trap.)
TEST(ShellE2eTest, ShiftedFunctionKeysOpenTheDialogsOnTheLinuxConsoleAndRxvt) {
  struct Press {
    std::string_view key;
    int row;
    int col;
    std::string_view title;
    std::string_view close;
  };
  struct Terminal {
    const char* term;
    std::vector<Press> presses;
  };
  const Terminal terminals[] = {
      {"linux",
       {{"\x1b[25~", 3, 12, "Glyphsmith help", "\x1b[15~"},
        {"\x1b[28~", 11, 29, "Choose background color", Key::kEnter}}},
      {"rxvt",
       {{"\x1b[25~", 11, 29, "Choose background color", Key::kEnter},
        {"\x1b[26~", 4, 31, "Choose custom brush", Key::kEnter}}},
  };
  for (const Terminal& terminal : terminals) {
    SCOPED_TRACE(terminal.term);
    PtySession session(OnTerminal(terminal.term));
    ASSERT_TRUE(EditorStartedWithoutAltScreen(session));
    const std::string before = session.Snapshot();
    for (const Press& press : terminal.presses) {
      SCOPED_TRACE(std::string(press.title));
      session.SendKeys({press.key});
      ASSERT_TRUE(session.WaitForText(press.row, press.col, press.title)) << session.ScreenDump();
      session.SendKeys({press.close});
      ASSERT_TRUE(session.WaitFor([&](const PtySession& s) { return s.Snapshot() == before; }))
          << session.ScreenDump();
    }
    QuitWithEsc(session);
  }
}

// A terminal that wraps as soon as the last column is written (ansi) would
// scroll the whole screen at (25, 80), so that cell is left unwritten there.
TEST(ShellE2eTest, TheLastCellIsNotWrittenWhereItWouldScroll) {
  PtySession session(OnTerminal("ansi"));
  ASSERT_TRUE(EditorStartedWithoutAltScreen(session));
  EXPECT_EQ(session.Text(25, 53, 28), "Press F1 for help, Esc exit ") << session.ScreenDump();
  QuitWithEsc(session);
}

TEST(ShellE2eTest, SigtermGivesTheTerminalBack) {
  PtySession session(FromShell());
  ASSERT_TRUE(EditorStarted(session));

  session.Kill(SIGTERM);
  const auto status = session.WaitForExit();
  ASSERT_TRUE(status) << "still running after SIGTERM:\n" << session.ScreenDump();
  EXPECT_TRUE(status->KilledBy(SIGTERM)) << *status;
  ExpectEarlierContentBack(session);
  EXPECT_TRUE(session.NoProcessLeft());
}

TEST(ShellE2eTest, HangUpEndsTheProgram) {
  PtySession session(FromShell());
  ASSERT_TRUE(EditorStarted(session));

  session.HangUp();
  const auto status = session.WaitForExit();
  ASSERT_TRUE(status) << "still running after the hang-up";
  // Whichever comes first ends it: SIGHUP, or the failed read of a terminal
  // that has gone.
  EXPECT_TRUE(status->KilledBy(SIGHUP) || status->ExitedWith(0)) << *status;
  EXPECT_TRUE(session.NoProcessLeft());
}

}  // namespace
}  // namespace glyphsmith::e2e
