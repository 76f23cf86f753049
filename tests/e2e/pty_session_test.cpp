// The harness itself, proven against small shell scripts whose output is known,
// so that a failing program test points at the program and not at the harness.

#include "e2e/pty_session.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace glyphsmith::e2e {
namespace {

// Runs short scripts as /bin/sh -c and checks what the session reports about them against results
// worked out by hand. The options come back by value with the other fields at their defaults, so a
// test can change size, environment or earlier content before it builds a PtySession. The tests
// then wait for text or for the exit before they look at the screen, since output reaches the
// emulator only while the session reads it.
PtyOptions Shell(std::string script) {
  PtyOptions options;
  options.program = "/bin/sh";
  options.args = {"-c", std::move(script)};
  return options;
}

TEST(PtySessionTest, ReadsGlyphsColoursCursorAndBells) {
  // The octal bytes 342 226 200 are the UTF-8 form of U+2580, which must take one column for D to
  // land in column 5. The closing move to row 5, column 10 and the two \a give the cursor and bell
  // values checked at the end.
  PtySession session(Shell(
      R"(printf '\033[33;44mA\033[1;36;41mB\033[0;5;93;40mC\033[0m\342\226\200\033[38;5;200mD\033[0m\a\a\033[5;10H')"));
  ASSERT_TRUE(session.WaitForExit()) << session.ScreenDump();

  struct Expected {
    int col;
    const char* glyph;
    int fg;
    int bg;
    bool blink;
    bool bold;
  };
  const Expected cases[] = {
      {1, "A", 6, 1, false, false},       // 33 yellow is PC brown, 44 blue
      {2, "B", 11, 4, false, true},       // bold 36 counts as bright cyan, 41 red
      {3, "C", 14, 0, true, false},       // 93 bright yellow, explicit black
      {4, "\u2580", 7, 0, false, false},  // default colours
      {5, "D", -1, 0, false, false},      // a 256-colour index has no PC number
      {6, " ", 7, 0, false, false},       // never written
  };
  for (const Expected& want : cases) {
    SCOPED_TRACE("column " + std::to_string(want.col));
    const ScreenCell cell = session.Cell(1, want.col);
    EXPECT_EQ(cell.glyph, want.glyph);
    EXPECT_EQ(cell.fg, want.fg);
    EXPECT_EQ(cell.bg, want.bg);
    EXPECT_EQ(cell.blink, want.blink);
    EXPECT_EQ(cell.bold, want.bold);
  }
  EXPECT_EQ(session.RowText(1), "ABC\u2580D");
  EXPECT_EQ(session.CursorPos(), (ScreenPos{5, 10}));
  EXPECT_EQ(session.Bells(), 2);
}

TEST(PtySessionTest, GivesTheProgramItsSizeAndACleanEnvironment) {
  ::setenv("GLYPHSMITH_E2E_LEAK", "leaked", 1);
  PtyOptions options = Shell(
      R"(stty size; printf '%s|%s|%s|%s|%s\n' "$TERM" "$LANG" "$LC_ALL" "$GLYPHSMITH_E2E_LEAK" "$EXTRA")");
  options.rows = 30;
  options.cols = 100;
  options.term = "vt100";
  options.extraEnv = {"EXTRA=given"};
  PtySession session(options);
  ASSERT_TRUE(session.WaitForExit());
  ::unsetenv("GLYPHSMITH_E2E_LEAK");
  // stty size prints rows before columns.
  EXPECT_EQ(session.RowText(1), "30 100") << session.ScreenDump();
  // The empty fourth field shows that a variable set in this process does not reach the program.
  EXPECT_EQ(session.RowText(2), "vt100|C.UTF-8|C.UTF-8||given") << session.ScreenDump();
}

// Whatever the program keeps goes into a home of the session's own, gone
// with the session, never into the home of whoever runs the tests; an entry
// of extraEnv replaces the session's own.
TEST(PtySessionTest, GivesTheProgramAHomeOfItsOwn) {
  const char* script =
      R"(printf '%s|%s\n' "$HOME" "$XDG_STATE_HOME"; test -d "$HOME" && echo made)";
  // Declared outside the block so that the path can still be checked after the session's
  // destructor has run.
  std::string home;
  {
    PtySession session(Shell(script));
    ASSERT_TRUE(session.WaitForExit());
    home = session.home();
    ASSERT_FALSE(home.empty());
    EXPECT_EQ(session.RowText(1), home + "|" + home + "/state") << session.ScreenDump();
    EXPECT_EQ(session.RowText(2), "made") << session.ScreenDump();
    const char* ours = std::getenv("HOME");
    EXPECT_NE(home, ours != nullptr ? ours : "");
  }
  EXPECT_FALSE(std::filesystem::exists(home));

  PtyOptions options = Shell(script);
  // Only HOME is replaced: options.home stays empty, so XDG_STATE_HOME still points into the
  // session's own folder.
  options.extraEnv = {"HOME=/given"};
  PtySession session(options);
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.RowText(1), "/given|" + session.home() + "/state") << session.ScreenDump();
}

// A full-screen program's life: it asks for the cursor, takes the alternate
// screen, hides the cursor, waits for a key, and gives everything back.
TEST(PtySessionTest, AnswersCursorQueriesAndBringsEarlierContentBack) {
  // Raw mode lets dd read the cursor reply without a line end, and tr turns its Esc into a
  // printable E. The count of 6 fits exactly Esc [ 3 ; 1 R; a longer reply, such as one for row
  // 10, would be cut short.
  PtyOptions options = Shell(R"(saved=$(stty -g)
stty raw -echo
printf '\033[6n'
reply=$(dd bs=1 count=6 2>/dev/null | tr '\033' E)
printf '\033[?1049h\033[H\033[?25lreply %s' "$reply"
dd bs=1 count=1 >/dev/null 2>&1
printf '\033[?25h\033[?1049l'
stty "$saved")");
  // Two ended lines leave the cursor at row 3, column 1, which is the position the program is
  // told.
  options.earlierContent = "earlier line\r\nsecond line\r\n";
  PtySession session(options);
  EXPECT_EQ(session.RowText(1), "earlier line");

  // The script prints this text after switching screens and hiding the cursor, so once it shows,
  // the states checked below are already set.
  ASSERT_TRUE(session.WaitForText(1, 1, "reply E[3;1R", kStartTimeout)) << session.ScreenDump();
  EXPECT_TRUE(session.KeyboardRaw());
  EXPECT_FALSE(session.ModesAsFound());
  EXPECT_TRUE(session.AltScreen());
  EXPECT_FALSE(session.CursorVisible());
  EXPECT_EQ(session.RowText(2), "");
  EXPECT_TRUE(session.Running());

  // Ends the second dd, which takes a single byte and needs no Enter in raw mode.
  session.Send("q");
  const auto status = session.WaitForExit();
  ASSERT_TRUE(status) << session.ScreenDump();
  EXPECT_TRUE(status->ExitedWith(0)) << *status;
  EXPECT_TRUE(session.ModesAsFound());
  EXPECT_FALSE(session.KeyboardRaw());
  EXPECT_FALSE(session.AltScreen());
  EXPECT_TRUE(session.AltScreenEverUsed());
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_EQ(session.RowText(1), "earlier line") << session.ScreenDump();
  EXPECT_EQ(session.RowText(2), "second line");
  // Leaving the alternate screen restores the cursor saved on entry, before the script moved it
  // home.
  EXPECT_EQ(session.CursorPos(), (ScreenPos{3, 1}));
  EXPECT_TRUE(session.NoProcessLeft());
}

TEST(PtySessionTest, ReportsHowTheProgramEnded) {
  {
    // exec puts sleep in the shell's place, so the signal ends the very process whose status is
    // reaped and no child stays behind.
    PtySession session(Shell("printf ready; exec sleep 30"));
    ASSERT_TRUE(session.WaitForText(1, 1, "ready"));
    session.Kill(SIGTERM);
    const auto status = session.WaitForExit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->KilledBy(SIGTERM)) << *status;
    EXPECT_TRUE(session.NoProcessLeft());
  }
  {
    PtySession session(Shell("printf ready; exec sleep 30"));
    ASSERT_TRUE(session.WaitForText(1, 1, "ready"));
    session.HangUp();
    const auto status = session.WaitForExit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->KilledBy(SIGHUP)) << *status;
    EXPECT_TRUE(session.NoProcessLeft());
  }
  {
    PtySession session(Shell("exit 3"));
    const auto status = session.WaitForExit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->ExitedWith(3)) << *status;
  }
}

TEST(PtySessionTest, SeesAProcessLeftBehindAndEndsIt) {
  pid_t group = 0;
  {
    // An ignored SIGHUP is inherited, so sleep outlives the shell's exit. Without job control it
    // also stays in the shell's process group, where NoProcessLeft finds it.
    PtySession session(Shell(R"(trap '' HUP; sleep 30 & printf started; exit 0)"));
    ASSERT_TRUE(session.WaitForText(1, 1, "started"));
    const auto status = session.WaitForExit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->ExitedWith(0)) << *status;
    EXPECT_FALSE(session.NoProcessLeft());
    group = session.pid();
  }
  errno = 0;
  // Signal 0 delivers nothing and only tests whether the group exists; ESRCH means the destructor
  // left no member of it.
  EXPECT_EQ(::kill(-group, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

TEST(PtySessionTest, ModifiedKeyForms) {
  EXPECT_EQ(Key::With(Key::kShift, Key::kF1), "\x1b[1;2P");
  EXPECT_EQ(Key::With(Key::kCtrl, Key::kUp), "\x1b[1;5A");
  EXPECT_EQ(Key::With(Key::kAlt, Key::kF5), "\x1b[15;3~");
  // The parameter is 1 + 4 for Ctrl + 1 for Shift, hence 6.
  EXPECT_EQ(Key::With(Key::kCtrl | Key::kShift, Key::kF12), "\x1b[24;6~");
  EXPECT_EQ(Key::With(Key::kAlt, "x"), "\x1bx");
  EXPECT_THROW(Key::With(Key::kCtrl, "x"), std::invalid_argument);
}

}  // namespace
}  // namespace glyphsmith::e2e
