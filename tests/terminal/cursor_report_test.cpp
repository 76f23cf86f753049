#include "terminal/cursor_report.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace glyphsmith::terminal {
namespace {

using namespace std::chrono_literals;

TEST(FindCursorReportTest, FindsTheFirstWellFormedReport) {
  struct Case {
    std::string_view bytes;
    std::optional<FoundCursorReport> want;
  };
  const Case cases[] = {
      {"\x1b[12;40R", FoundCursorReport{0, 8, {12, 40}}},
      {"ab\x1b[1;1Rcd", FoundCursorReport{2, 6, {1, 1}}},
      {"\x1b[A\x1b[3;7R", FoundCursorReport{3, 6, {3, 7}}},
      {"\x1b[99999;99999R", FoundCursorReport{0, 14, {99999, 99999}}},
      {"\x1b[12;4", std::nullopt},
      {"\x1b[;5R", std::nullopt},
      {"\x1b[5;R", std::nullopt},
      {"\x1b[12R", std::nullopt},
      {"\x1b[?12;40R", std::nullopt},
      {"\x1b[123456;1R", std::nullopt},
      {"12;40R", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bytes.substr(1)));
    const std::optional<FoundCursorReport> found = FindCursorReport(c.bytes);
    ASSERT_EQ(found.has_value(), c.want.has_value());
    if (!found) continue;
    EXPECT_EQ(found->at, c.want->at);
    EXPECT_EQ(found->length, c.want->length);
    EXPECT_EQ(found->position, c.want->position);
  }
}

class CursorQueryTest : public ::testing::Test {
 protected:
  CursorQuery::Clock::time_point At(std::chrono::milliseconds ms) const { return asked_ + ms; }

  CursorQuery::Clock::time_point asked_ = CursorQuery::Clock::now();
  CursorQuery query_{asked_};
};

// An answer in pieces, with keys typed around it: the keys are held while the
// start waits and handed over, in order, the moment the answer is complete.
TEST_F(CursorQueryTest, AnAnswerInTimeIsTakenOutOfTheTyping) {
  EXPECT_TRUE(query_.Waiting(At(0ms)));
  EXPECT_EQ(query_.Take("a\x1b[12;", At(10ms)), "");
  EXPECT_TRUE(query_.Waiting(At(20ms)));
  EXPECT_EQ(query_.Take("40Rb", At(30ms)), "ab");
  EXPECT_FALSE(query_.Waiting(At(31ms)));
  EXPECT_EQ(query_.answer(), (CursorPosition{12, 40}));
  EXPECT_TRUE(query_.Settled(At(31ms)));
  // What comes afterwards is typing, reports included.
  EXPECT_EQ(query_.Take("\x1b[1;5R", At(40ms)), "\x1b[1;5R");
}

TEST_F(CursorQueryTest, ATerminalThatNeverAnswersCostsOnlyTheWait) {
  EXPECT_EQ(query_.Take("x", At(50ms)), "");
  EXPECT_TRUE(query_.Waiting(At(CursorQuery::kWait - 1ms)));
  EXPECT_FALSE(query_.Waiting(At(CursorQuery::kWait)));
  EXPECT_EQ(query_.WaitEnds(), At(CursorQuery::kWait));
  EXPECT_EQ(query_.GiveUp(), "x");
  EXPECT_EQ(query_.answer(), std::nullopt);
  EXPECT_FALSE(query_.Settled(At(CursorQuery::kWait)));
  EXPECT_TRUE(query_.Settled(At(CursorQuery::kWait + CursorQuery::kLateWindow)));
}

// A late answer (row 1, column 5: Ctrl+F3's bytes) must not be read as a key;
// once the late window has passed, those bytes are a key again.
TEST_F(CursorQueryTest, ALateAnswerIsStillTakenOutOnce) {
  EXPECT_EQ(query_.Take("a", At(100ms)), "");
  EXPECT_EQ(query_.Take("b\x1b[1;5Rc", At(500ms)), "abc");
  EXPECT_EQ(query_.answer(), std::nullopt);
  EXPECT_TRUE(query_.Settled(At(500ms)));
  EXPECT_EQ(query_.Take("\x1b[1;5R", At(600ms)), "\x1b[1;5R");

  CursorQuery tooLate(asked_);
  EXPECT_EQ(tooLate.GiveUp(), "");
  const auto after = CursorQuery::kWait + CursorQuery::kLateWindow;
  EXPECT_EQ(
      tooLate.Take("\x1b[1;5R", At(std::chrono::duration_cast<std::chrono::milliseconds>(after))),
      "\x1b[1;5R");
}

}  // namespace
}  // namespace glyphsmith::terminal
