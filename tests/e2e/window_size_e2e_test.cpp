#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "e2e/pty_session.h"

namespace glyphsmith::e2e {
namespace {

bool ScreenShows(const PtySession& s, std::string_view text) {
  for (int row = 1; row <= s.rows(); ++row) {
    if (s.RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// A window too small for the picture shows what it needs instead of a clipped
// picture; keys still draw meanwhile, and the whole screen comes back once the
// window is large enough again.
TEST(WindowSizeE2eTest, ASmallWindowShowsANoticeUntilItIsLargeEnough) {
  PtyOptions options;
  options.rows = 20;
  options.cols = 60;
  PtySession session(options);
  ASSERT_TRUE(
      session.WaitFor([](const PtySession& s) { return ScreenShows(s, "80 x 25"); }, kStartTimeout))
      << session.ScreenDump();
  EXPECT_TRUE(ScreenShows(session, "60 x 20")) << session.ScreenDump();
  EXPECT_FALSE(ScreenShows(session, "Glyphsmith v1.0")) << session.ScreenDump();

  session.Send("r");  // drawn while hidden
  ASSERT_TRUE(session.WaitForScreenStable());
  session.Resize(25, 80);
  ASSERT_TRUE(session.WaitForText(25, 1, "Glyphsmith v1.0")) << session.ScreenDump();
  EXPECT_EQ(session.Cell(1, 1).glyph, "█");
  EXPECT_FALSE(ScreenShows(session, "80 x 25"));
  EXPECT_EQ(session.CursorPos(), (ScreenPos{1, 2}));

  // Shrinking again hides the picture; growing past 80 x 25 shows it whole.
  session.Resize(24, 80);
  ASSERT_TRUE(session.WaitFor([](const PtySession& s) { return ScreenShows(s, "80 x 24"); }))
      << session.ScreenDump();
  session.Resize(30, 100);
  ASSERT_TRUE(session.WaitForText(25, 53, "Press F1 for help, Esc exits")) << session.ScreenDump();
  EXPECT_EQ(session.Cell(1, 1).glyph, "█");

  session.Send("\x1b");
  const std::optional<ExitStatus> status = session.WaitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->ExitedWith(0)) << *status;
}

}  // namespace
}  // namespace glyphsmith::e2e
