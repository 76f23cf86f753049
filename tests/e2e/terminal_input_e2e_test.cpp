// What the terminal binding does with input as a user meets it: the split of a
// cursor key over a slow link, pastes, bursts of typing, a locale that is not
// UTF-8, and the modes it sets and gives back.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/editor_checks.h"
#include "e2e/pty_session.h"
#include "support/file_contents.h"

namespace glyphsmith::e2e {
namespace {

constexpr std::string_view kPasteOn = "\x1b[?2004h";
constexpr std::string_view kPasteOff = "\x1b[?2004l";
constexpr std::string_view kShade = "\u2591";  // the "q" stamp

// Which of the two sequences the program wrote last; "" if neither.
std::string_view LastOf(const std::string& transcript, std::string_view a, std::string_view b) {
  const std::size_t atA = transcript.rfind(a);
  const std::size_t atB = transcript.rfind(b);
  if (atA == std::string::npos && atB == std::string::npos) return "";
  if (atB == std::string::npos || (atA != std::string::npos && atA > atB)) return a;
  return b;
}

// The last cursor shape asked for: DECSCUSR, CSI digits SP q.
std::string LastCursorShape(const std::string& transcript) {
  std::string last;
  for (std::size_t at = transcript.find("\x1b["); at != std::string::npos;
       at = transcript.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < transcript.size() && transcript[end] >= '0' && transcript[end] <= '9')
      ++end;
    if (transcript.compare(end, 2, " q") == 0) last = transcript.substr(at, end + 2 - at);
  }
  return last;
}

// A slow link delivers the ESC of a cursor key well before its rest. Within
// the escape delay (a long ESCDELAY here, for a wide margin) it is still the
// key; after it, a lone ESC is Esc.
TEST(TerminalInputE2eTest, ACursorKeySplitAfterItsEscIsStillTheKey) {
  PtyOptions options;
  options.extraEnv = {"ESCDELAY=3000"};
  PtySession session(options);
  ASSERT_TRUE(EditorStarted(session));

  session.Send("\x1b");
  session.PumpFor(Millis{300});
  session.Send("[A");  // up, from row 1 to row 24
  ASSERT_TRUE(session.WaitFor([](const PtySession& s) {
    return s.CursorPos() == ScreenPos{24, 1};
  })) << session.ScreenDump();
  EXPECT_TRUE(session.Running());
  EXPECT_TRUE(session.AltScreen());
  QuitWithEsc(session);
}

// Bracketed paste is on exactly while the program has the terminal, and the
// cursor is left in the shape the terminal's user chose, not a forced one.
TEST(TerminalInputE2eTest, PasteModeAndCursorShapeAreGivenBackAtTheEnd) {
  PtySession session;
  ASSERT_TRUE(EditorStarted(session));
  EXPECT_EQ(LastOf(session.Transcript(), kPasteOn, kPasteOff), kPasteOn);
  QuitWithEsc(session);
  const std::string& out = session.Transcript();
  EXPECT_EQ(LastOf(out, kPasteOn, kPasteOff), kPasteOff);
  EXPECT_EQ(LastCursorShape(out), "\x1b[0 q");
  EXPECT_TRUE(session.ModesAsFound());
}

// A paste is text: in typing mode it is typed line by line; an Esc or a
// command letter inside it neither quits nor runs anything. Outside typing
// mode it is refused with one beep.
TEST(TerminalInputE2eTest, APasteIsTypedAsTextAndNeverQuits) {
  PtySession session;
  ASSERT_TRUE(EditorStarted(session));
  const int bells = session.Bells();
  session.Send("\x1b[200~qq\x1b\x1b[201~");
  ASSERT_TRUE(session.WaitFor([&](const PtySession& s) { return s.Bells() == bells + 1; }))
      << session.ScreenDump();
  EXPECT_EQ(session.RowText(1), "");

  session.SendKeys({"t"});
  ASSERT_TRUE(session.WaitForText(25, 40, "T")) << session.ScreenDump();
  session.Send("\x1b[200~ab\r\ncd\x1b");
  session.PumpFor(Millis{200});  // the lone ESC waits; no delay ends a paste
  session.Send("\x1b[201~");
  ASSERT_TRUE(session.WaitForText(2, 1, "cd")) << session.ScreenDump();
  ASSERT_TRUE(session.WaitForScreenStable());
  EXPECT_EQ(session.RowText(1), "ab");
  EXPECT_TRUE(session.Running());
  EXPECT_TRUE(session.AltScreen());
  session.SendKeys({"\r"});  // typing off
  QuitWithEsc(session);
}

// Far more keys than the type-ahead holds, in one burst: none is refused (a
// refused key beeps), and the key after them is answered.
TEST(TerminalInputE2eTest, ABurstOfTypingIsTakenWholeAndTheEditorAnswers) {
  PtySession session;
  ASSERT_TRUE(EditorStarted(session));
  ASSERT_TRUE(session.SendPumping(std::string(200 * 1000, 'q'), Millis{60000}));
  session.Send("\x1b[B");  // from the last cell, (24, 80), down to row 1
  ASSERT_TRUE(session.WaitFor(
      [](const PtySession& s) {
        return s.CursorPos() == ScreenPos{1, 80};
      },
      Millis{60000}))
      << session.ScreenDump();
  EXPECT_EQ(session.Bells(), 0);
  EXPECT_EQ(session.Text(24, 1, 80), [] {
    std::string row;
    for (int col = 0; col < 80; ++col)
      row += kShade;
    return row;
  }());
  QuitWithEsc(session);
}

// Ctrl+C typed while Esc's exit runs, before and after the terminal is given
// back (when the keyboard sends signals again), does not turn the exit into a
// death by SIGINT. The keys start once the exit shows (the status line gone
// with the picture): before that they would make the Esc an Alt+Ctrl+C.
TEST(TerminalInputE2eTest, CtrlCDuringTheExitLeavesItsStatus) {
  PtySession session;
  ASSERT_TRUE(EditorStarted(session));
  session.Send("\x1b");
  ASSERT_TRUE(session.WaitFor([](const PtySession& s) { return s.RowText(25).empty(); }))
      << session.ScreenDump();
  const auto deadline = std::chrono::steady_clock::now() + kDefaultTimeout;
  while (session.Running() && std::chrono::steady_clock::now() < deadline) {
    session.Send("\x03");
    session.PumpFor(Millis{1});
  }
  const auto status = session.WaitForExit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->ExitedWith(0)) << *status;
}

// Outside UTF-8 the terminal sends one byte per character (taken as Latin-1
// where the locale names none); each reaches the picture as its code page 437
// character, as the saved picture shows.
TEST(TerminalInputE2eTest, InANonUtf8LocaleATypedByteIsItsCharacter) {
  char pattern[] = "/tmp/glyphsmith-e2e-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  {
    PtyOptions options;
    // LC_ALL=C.UTF-8 of the session's environment would outrank LANG.
    options.program = "/usr/bin/env";
    options.args = {"-u", "LC_ALL", "-u", "LANG", "LANG=C", GLYPHSMITH_BINARY};
    options.workDir = dir.string();
    PtySession session(options);
    ASSERT_TRUE(EditorStarted(session));
    // é, °, then ¤, which code page 437 lacks.
    session.SendKeys({"t", "\xe9", "\xb0", "\xa4", "\r", "s", "pic", "\r"});
    ASSERT_TRUE(session.WaitFor([&](const PtySession&) {
      std::error_code error;
      return std::filesystem::file_size(dir / "pic", error) == 5766;
    })) << session.ScreenDump();
    QuitWithEsc(session);
  }
  const std::string picture = testing::FileContents(dir / "pic");
  EXPECT_EQ(picture.substr(0, 3), "\x82\xf8 ");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace glyphsmith::e2e
