#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>

#include "e2e/pty_session.h"

namespace glyphsmith::e2e {

// The editor takes keys once it has the alternate screen, a raw keyboard and
// its first screen drawn (the status line is the last of it).
inline ::testing::AssertionResult EditorStarted(PtySession& session) {
  const bool taken = session.WaitFor(
      [](const PtySession& s) { return s.AltScreen() && s.KeyboardRaw(); }, kStartTimeout);
  if (!taken || !session.WaitForText(25, 1, "Glyphsmith v1.0", kStartTimeout) ||
      !session.WaitForScreenStable()) {
    return ::testing::AssertionFailure() << "the editor did not start:\n" << session.ScreenDump();
  }
  return ::testing::AssertionSuccess();
}

// The same on terminals without an alternate screen (the Linux console, ansi).
inline ::testing::AssertionResult EditorStartedWithoutAltScreen(PtySession& session) {
  const bool taken =
      session.WaitFor([](const PtySession& s) { return s.KeyboardRaw(); }, kStartTimeout) &&
      session.WaitForText(25, 1, "Glyphsmith v1.0", kStartTimeout);
  if (!taken || !session.WaitForScreenStable()) {
    return ::testing::AssertionFailure() << "the editor did not start:\n" << session.ScreenDump();
  }
  return ::testing::AssertionSuccess();
}

// The state letter of /proc/<pid>/stat: 'S' while asleep in a wait, 'R'
// while running or waiting for a processor, 'T' while stopped.
inline char ProcessState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  const std::size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

inline void QuitWithEsc(PtySession& session) {
  session.Send(Key::kEsc);
  const auto status = session.WaitForExit();
  ASSERT_TRUE(status) << "Esc did not end the editor:\n" << session.ScreenDump();
  EXPECT_TRUE(status->ExitedWith(0)) << *status;
}

// Off the alternate screen, cursor shown, keyboard as found, and the rows the
// shell had printed before the editor started back at the top.
inline void ExpectTerminalGivenBack(const PtySession& session,
                                    std::initializer_list<std::string_view> earlierRows) {
  EXPECT_FALSE(session.AltScreen());
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_TRUE(session.ModesAsFound()) << "the keyboard was not given back as found";
  int row = 1;
  for (std::string_view text : earlierRows) {
    EXPECT_EQ(session.RowText(row), text) << session.ScreenDump();
    ++row;
  }
}

// One cell's glyph and colours, named in the failure.
inline void ExpectCell(const PtySession& session, int row, int col, std::string_view glyph, int fg,
                       int bg) {
  SCOPED_TRACE("cell (" + std::to_string(row) + ", " + std::to_string(col) + ")");
  const ScreenCell cell = session.Cell(row, col);
  EXPECT_EQ(cell.glyph, glyph);
  EXPECT_EQ(cell.fg, fg);
  EXPECT_EQ(cell.bg, bg);
}

}  // namespace glyphsmith::e2e
