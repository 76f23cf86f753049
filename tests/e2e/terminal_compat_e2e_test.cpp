// One run through start-up, stamps, the help dialog and Esc on each terminal
// type the program is used with, read back as that terminal shows it. Each
// row of the table says what the program gives that terminal: how colours
// and blinking are sent, which glyphs it can show and how the user's screen
// comes back. README's compatibility table is this table in words.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/editor_checks.h"
#include "e2e/pty_session.h"

namespace glyphsmith::e2e {
namespace {

constexpr const char* kEarlierRow = "$ earlier output of the shell";

// How a bright foreground reaches the screen: as SGR 90-97 where terminfo
// gives 16 colours or more, otherwise as bold with one of the eight colours.
enum class Palette { kSixteen, kEightWithBold };

// The cell bytes the checks look at, as the terminal shows them.
struct GlyphForms {
  std::string_view fullBlock;    // 219, the "r" stamp
  std::string_view upperHalf;    // 223, the pen swatch
  std::string_view diamond;      // 4, the start-up brush
  std::string_view panelCorner;  // 201, the help panel's double-lined corner
  std::string_view shadeRow;     // the help's row of stamps, from (20, 12)
};

constexpr GlyphForms kUtf8Exact = {
    "\u2588", "\u2580", "\u2666", "\u2554", "Q:\u2591 W:\u2592 E:\u2593 R:\u2588 A:\u2580 Z:\u2584",
};
// Outside UTF-8 xterm's line-drawing set gives the lines (double ones drawn
// single), the diamond and the medium shade; its acsc has no solid block, so
// the blocks and the other shades become the nearest ASCII.
constexpr GlyphForms kXtermLineDrawingAndAscii = {
    "#", "\"", "\u25C6", "\u250C", "Q:. W:\u2592 E:# R:# A:\" Z:_",
};

struct TerminalCase {
  const char* name;  // the test's name
  const char* term;
  bool cLocale;  // LANG=C with LC_ALL unset, instead of the sessions' C.UTF-8
  // F1 and F2 as terminfo's kf1 and kf2 for this type say the terminal sends them.
  std::string_view f1;
  std::string_view f2;
  Palette palette;
  bool blink;  // SGR 5 reaches the screen
  const GlyphForms* glyphs;
  bool altScreen;  // otherwise the screen is cleared at the end
};

// vt220's entry has no colours at all; the program sends the eight ANSI
// colours all the same, and bold for the bright ones, which a monochrome
// terminal shows as bold alone.
const TerminalCase kTerminals[] = {
    {"xterm_256color", "xterm-256color", false, Key::kF1, Key::kF2, Palette::kSixteen, true,
     &kUtf8Exact, true},
    {"xterm", "xterm", false, Key::kF1, Key::kF2, Palette::kEightWithBold, true, &kUtf8Exact, true},
    {"screen", "screen", false, Key::kF1, Key::kF2, Palette::kEightWithBold, true, &kUtf8Exact,
     true},
    {"tmux_256color", "tmux-256color", false, Key::kF1, Key::kF2, Palette::kSixteen, true,
     &kUtf8Exact, true},
    {"rxvt_unicode_256color", "rxvt-unicode-256color", false, Key::kF1Vt, Key::kF2Vt,
     Palette::kSixteen, true, &kUtf8Exact, true},
    {"linux", "linux", false, Key::kF1Linux, Key::kF2Linux, Palette::kEightWithBold, true,
     &kUtf8Exact, false},
    {"vt220", "vt220", false, Key::kF1, Key::kF2, Palette::kEightWithBold, true, &kUtf8Exact,
     false},
    {"xterm_256color_LANG_C", "xterm-256color", true, Key::kF1, Key::kF2, Palette::kSixteen, true,
     &kXtermLineDrawingAndAscii, true},
};

// Failure messages name the row instead of dumping its bytes.
void PrintTo(const TerminalCase& terminal, std::ostream* out) {
  *out << terminal.term << (terminal.cLocale ? " with LANG=C" : "");
}

// Without its terminfo entry the program falls back to xterm's forms, and
// every later check would fail for a reason that has nothing to do with it.
// These are the directories ncurses searches when neither TERMINFO nor HOME
// is set, as in the sessions' clean environment.
bool TerminfoEntryInstalled(std::string_view term) {
  char hexDir[3];
  std::snprintf(hexDir, sizeof hexDir, "%02x", static_cast<unsigned char>(term[0]));
  for (const char* root : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    for (const std::string& dir : {std::string(1, term[0]), std::string(hexDir)}) {
      if (std::filesystem::exists(std::filesystem::path(root) / dir / std::string(term))) {
        return true;
      }
    }
  }
  return false;
}

PtyOptions OptionsFor(const TerminalCase& terminal) {
  PtyOptions options;
  options.term = terminal.term;
  options.earlierContent = std::string(kEarlierRow) + "\r\n";
  if (terminal.cLocale) {
    // The session's environment always holds LC_ALL=C.UTF-8, which outranks
    // LANG, and a second entry added after it would never be read; env takes
    // both out before the program starts.
    options.program = "/usr/bin/env";
    options.args = {"-u", "LC_ALL", "-u", "LANG", "LANG=C", GLYPHSMITH_BINARY};
  }
  return options;
}

class TerminalCompatE2eTest : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(TerminalCompatE2eTest, StartStampHelpAndExitAsTheTerminalShowsThem) {
  const TerminalCase& terminal = GetParam();
  ASSERT_TRUE(TerminfoEntryInstalled(terminal.term))
      << "no terminfo entry for " << terminal.term
      << " (on Debian 12 every type in this table comes with ncurses-base)";
  const bool boldForBright = terminal.palette == Palette::kEightWithBold;
  const GlyphForms& glyphs = *terminal.glyphs;

  PtySession session(OptionsFor(terminal));
  // Without an alternate screen there is no mode switch to wait for: the
  // status line drawn on a raw keyboard is the sign that keys are taken.
  ASSERT_TRUE(EditorStartedWithoutAltScreen(session));
  EXPECT_EQ(session.AltScreen(), terminal.altScreen);

  // Start-up: yellow on blue, the swatch in the pen's blue on black beside the brush.
  EXPECT_EQ(session.Text(25, 53, 28), "Press F1 for help, Esc exits") << session.ScreenDump();
  for (int col = 1; col <= 80; ++col) {
    if (col == 41) continue;
    SCOPED_TRACE("row 25, column " + std::to_string(col));
    const ScreenCell cell = session.Cell(25, col);
    EXPECT_EQ(cell.fg, 14);
    EXPECT_EQ(cell.bg, 1);
    EXPECT_EQ(cell.bold, boldForBright);
    EXPECT_FALSE(cell.blink);
  }
  ExpectCell(session, 25, 41, glyphs.upperHalf, 1, 0);
  EXPECT_EQ(session.Cell(25, 42).glyph, glyphs.diamond);

  // Stamps: one in the start-up pen, one after a foreground pick of cyan.
  session.SendKeys({"r"});
  ASSERT_TRUE(session.WaitForText(1, 1, glyphs.fullBlock)) << session.ScreenDump();
  ExpectCell(session, 1, 1, glyphs.fullBlock, 1, 0);
  session.SendKeys({terminal.f2});
  ASSERT_TRUE(session.WaitForText(11, 22, "Choose foreground color")) << session.ScreenDump();
  session.SendKeys({Key::kRight, Key::kRight, Key::kEnter});
  ASSERT_TRUE(session.WaitFor([](const PtySession& s) { return s.Cell(25, 41).fg == 3; }))
      << session.ScreenDump();
  session.SendKeys({"r"});
  ASSERT_TRUE(session.WaitForText(1, 2, glyphs.fullBlock)) << session.ScreenDump();
  ExpectCell(session, 1, 2, glyphs.fullBlock, 3, 0);
  EXPECT_FALSE(session.Cell(1, 2).bold);

  // The help: its frame and stamp row show the glyph forms, its prompt the blink.
  ASSERT_TRUE(session.WaitForScreenStable());
  const std::string beforeHelp = session.Snapshot();
  session.SendKeys({terminal.f1});
  ASSERT_TRUE(session.WaitForText(3, 12, "Glyphsmith help")) << session.ScreenDump();
  ASSERT_TRUE(session.WaitForScreenStable());
  ExpectCell(session, 3, 10, glyphs.panelCorner, 14, 4);
  EXPECT_EQ(session.Text(20, 12, 23), glyphs.shadeRow) << session.ScreenDump();
  const ScreenCell prompt = session.Cell(21, 11);
  EXPECT_EQ(prompt.glyph, "P");
  EXPECT_EQ(prompt.fg, 15);
  EXPECT_EQ(prompt.bg, 4);
  EXPECT_EQ(prompt.bold, boldForBright);
  EXPECT_EQ(prompt.blink, terminal.blink);
  // Enter outside typing mode changes nothing, so the picture comes back whole.
  session.SendKeys({Key::kEnter});
  ASSERT_TRUE(session.WaitFor([&](const PtySession& s) { return s.Snapshot() == beforeHelp; }))
      << "the help did not close:\n"
      << session.ScreenDump();

  // The end.
  session.Send(Key::kEsc);
  const auto status = session.WaitForExit();
  ASSERT_TRUE(status) << "Esc did not end the editor:\n" << session.ScreenDump();
  EXPECT_TRUE(status->ExitedWith(0)) << *status;
  EXPECT_TRUE(session.ModesAsFound()) << "the keyboard was not given back as found";
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_FALSE(session.AltScreen());
  EXPECT_EQ(session.AltScreenEverUsed(), terminal.altScreen);
  const ScreenPos cursor = session.CursorPos();
  if (terminal.altScreen) {
    EXPECT_EQ(session.RowText(1), kEarlierRow) << session.ScreenDump();
    // The note about the locale is written before the alternate screen is
    // taken, so it is still there below the earlier output.
    if (terminal.cLocale) {
      EXPECT_TRUE(
          session.RowText(2).starts_with("glyphsmith: the locale's character set is not UTF-8"))
          << session.ScreenDump();
      EXPECT_GT(cursor.row, 2);
    } else {
      EXPECT_EQ(cursor, (ScreenPos{2, 1}));
    }
    EXPECT_EQ(cursor.col, 1);
    for (int row = cursor.row; row <= 25; ++row) {
      EXPECT_EQ(session.RowText(row), "") << "row " << row << "\n" << session.ScreenDump();
    }
  } else {
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(session.RowText(row), "") << "row " << row << "\n" << session.ScreenDump();
    }
    EXPECT_EQ(cursor, (ScreenPos{2, 1})) << "not where the editor found it";
  }
  EXPECT_TRUE(session.NoProcessLeft());
}

INSTANTIATE_TEST_SUITE_P(TerminalCompat, TerminalCompatE2eTest, ::testing::ValuesIn(kTerminals),
                         [](const ::testing::TestParamInfo<TerminalCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace glyphsmith::e2e
