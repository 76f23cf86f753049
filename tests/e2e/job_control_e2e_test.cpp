// A stop and a resume from the shell: the program runs as a job, so the kernel
// really stops it, and the shell's terminal must be as it was in between.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <string_view>

#include "e2e/editor_checks.h"
#include "e2e/pty_session.h"

namespace glyphsmith::e2e {
namespace {

// Bracketed paste is switched on and off by these sequences. The session keeps no flag for it, so
// the test reads it from the raw transcript.
constexpr std::string_view kPasteOn = "\x1b[?2004h";
constexpr std::string_view kPasteOff = "\x1b[?2004l";

bool PasteModeOn(const PtySession& s) {
  const std::string& out = s.Transcript();
  const std::size_t on = out.rfind(kPasteOn);
  const std::size_t off = out.rfind(kPasteOff);
  // The later sequence wins; with neither seen, the mode counts as off.
  return on != std::string::npos && (off == std::string::npos || on > off);
}

TEST(JobControlE2eTest, AStopGivesTheTerminalBackAndAResumeTakesItAgain) {
  PtyOptions options;
  options.asJob = true;
  options.earlierContent = "$ glyphsmith\r\n";
  PtySession session(options);
  ASSERT_TRUE(session.WaitFor(
      [](const PtySession& s) {
        return s.AltScreen() && s.KeyboardRaw() && s.Text(25, 1, 15) == "Glyphsmith v1.0";
      },
      kStartTimeout))
      << session.ScreenDump();
  EXPECT_TRUE(PasteModeOn(session));
  session.Send("q");
  ASSERT_TRUE(session.WaitForText(1, 1, "\u2591")) << session.ScreenDump();

  session.Kill(SIGTSTP);
  ASSERT_TRUE(session.WaitFor([](const PtySession& s) {
    return !s.AltScreen() && s.ModesAsFound() && !PasteModeOn(s);
  })) << session.ScreenDump();
  ASSERT_TRUE(session.WaitFor([&](const PtySession& s) { return ProcessState(s.pid()) == 'T'; }))
      << "not stopped";
  EXPECT_EQ(session.RowText(1), "$ glyphsmith") << session.ScreenDump();

  session.Resume();
  ASSERT_TRUE(session.WaitFor([](const PtySession& s) {
    return s.AltScreen() && s.KeyboardRaw() && PasteModeOn(s) && s.Cell(1, 1).glyph == "\u2591" &&
           s.Text(25, 1, 15) == "Glyphsmith v1.0";
  })) << "not taken again and repainted:\n"
      << session.ScreenDump();
  session.Send("\x1b");
  const auto status = session.WaitForExit();
  ASSERT_TRUE(status) << session.ScreenDump();
  EXPECT_TRUE(status->ExitedWith(0)) << *status;
  EXPECT_TRUE(session.ModesAsFound());
  EXPECT_TRUE(session.NoProcessLeft());
}

bool ScreenShows(const PtySession& s, std::string_view text) {
  for (int row = 1; row <= s.rows(); ++row) {
    if (s.RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// While the editor is stopped the shell is in front, so the SIGWINCH of a
// window resized meanwhile goes to the shell alone: the editor has to find
// the new size at its resume. Made too small for the picture, the window
// then shows the notice instead.
TEST(JobControlE2eTest, AResizeWhileStoppedIsSeenAtTheResume) {
  PtyOptions options;
  options.asJob = true;
  PtySession session(options);
  ASSERT_TRUE(session.WaitForText(25, 1, "Glyphsmith v1.0", kStartTimeout)) << session.ScreenDump();
  session.Kill(SIGTSTP);
  ASSERT_TRUE(session.WaitFor([](const PtySession& s) {
    return ProcessState(s.pid()) == 'T' && s.LeaderInForeground();
  })) << "not stopped with the shell in front";
  session.Resize(20, 60);
  session.Resume();
  ASSERT_TRUE(session.WaitFor([](const PtySession& s) {
    return s.AltScreen() && ScreenShows(s, "60 x 20");
  })) << session.ScreenDump();
  EXPECT_FALSE(ScreenShows(session, "Glyphsmith v1.0")) << session.ScreenDump();
  session.Send("\x1b");
  const auto status = session.WaitForExit();
  ASSERT_TRUE(status) << session.ScreenDump();
  EXPECT_TRUE(status->ExitedWith(0)) << *status;
}

}  // namespace
}  // namespace glyphsmith::e2e
