/*
 * Looks up terminal names with TerminalCaps::FromTerminfo and checks the colours, escape sequences
 * and wrap flags that come back, from a full-featured entry down to a dumb one and a name with no
 * entry. The second argument comes back as caps.unicode. Each test builds its own caps, so their
 * order doesn't matter.
 */
#include "terminal/terminal_caps.h"

#include <gtest/gtest.h>

namespace glyphsmith::terminal {
namespace {

TEST(TerminalCapsTest, Xterm256ColourEntry) {
  TerminalCaps caps = TerminalCaps::FromTerminfo("xterm-256color", true);
  EXPECT_GE(caps.colours, 256);
  EXPECT_TRUE(caps.brightForeground);
  EXPECT_TRUE(caps.blink);
  EXPECT_TRUE(caps.unicode);
  // Only the first 8 bytes, exactly the length of this sequence, are compared, because terminfo
  // entries may append more, such as saving the window title.
  EXPECT_EQ(caps.enterAltScreen.substr(0, 8), "\x1b[?1049h");
  EXPECT_EQ(caps.exitAltScreen.substr(0, 8), "\x1b[?1049l");
  EXPECT_EQ(caps.hideCursor, "\x1b[?25l");
  // Searched for rather than compared, since an entry may set other cursor modes, such as
  // blinking, in the same string.
  EXPECT_NE(caps.showCursor.find("\x1b[?25h"), std::string::npos);
  // The string stays a terminfo template: %p1%d is where the shape number goes, so it must be
  // expanded before it is written.
  EXPECT_EQ(caps.cursorStyle, "\x1b[%p1%d q");
  EXPECT_FALSE(caps.resetCursorStyle.empty());
  // The string is a list of pairs, a VT100 line-drawing code and then the character to send; "qq"
  // sends q for the horizontal line.
  EXPECT_NE(caps.acsChars.find("qq"), std::string::npos);
  EXPECT_EQ(caps.enterAcs, "\x1b(0");
  EXPECT_EQ(caps.exitAcs, "\x1b(B");
}

TEST(TerminalCapsTest, LinuxConsoleHasEightColoursAndNoAlternateScreen) {
  TerminalCaps caps = TerminalCaps::FromTerminfo("linux", false);
  EXPECT_EQ(caps.colours, 8);
  EXPECT_FALSE(caps.brightForeground);
  EXPECT_FALSE(caps.unicode);
  EXPECT_TRUE(caps.enterAltScreen.empty());
  EXPECT_FALSE(caps.hideCursor.empty());
  EXPECT_TRUE(caps.cursorStyle.empty());
}

// DECSCUSR is assumed for emulator families that take it even when their entry
// lacks Ss, never for GNU screen.
TEST(TerminalCapsTest, CursorStyleByTerminalFamily) {
  EXPECT_EQ(TerminalCaps::FromTerminfo("rxvt-unicode", true).cursorStyle, "\x1b[%p1%d q");
  // The reset is the same sequence with 0 already filled in, so it can be written as it is.
  EXPECT_EQ(TerminalCaps::FromTerminfo("rxvt-unicode", true).resetCursorStyle, "\x1b[0 q");
  EXPECT_TRUE(TerminalCaps::FromTerminfo("screen-256color", true).cursorStyle.empty());
  EXPECT_TRUE(TerminalCaps::FromTerminfo("vt100", true).cursorStyle.empty());
}

// Terminals that wrap at once when the last column is written (no xenl)
// scroll on the screen's last cell, so the renderer must know them.
TEST(TerminalCapsTest, WrapBehaviourAtTheLastColumn) {
  const TerminalCaps ansi = TerminalCaps::FromTerminfo("ansi", true);
  EXPECT_TRUE(ansi.autoMargins);
  EXPECT_FALSE(ansi.deferredWrap);
  const TerminalCaps xterm = TerminalCaps::FromTerminfo("xterm-256color", true);
  EXPECT_TRUE(xterm.autoMargins);
  EXPECT_TRUE(xterm.deferredWrap);
  EXPECT_TRUE(TerminalCaps::FromTerminfo("linux", false).deferredWrap);
  // With no entry to ask, deferred wrap is assumed.
  EXPECT_TRUE(TerminalCaps::FromTerminfo("no-such-term", true).deferredWrap);
}

TEST(TerminalCapsTest, PaddingIsStripped) {
  // vt220: smacs=\E(0$<2>, rmacs=\E(B$<4>
  TerminalCaps caps = TerminalCaps::FromTerminfo("vt220", true);
  // Padding such as $<2> is a delay request for tputs; written straight to the terminal it would
  // show up as text.
  EXPECT_EQ(caps.enterAcs, "\x1b(0");
  EXPECT_EQ(caps.exitAcs, "\x1b(B");
}

TEST(TerminalCapsTest, DumbTerminalOffersNothing) {
  TerminalCaps caps = TerminalCaps::FromTerminfo("dumb", true);
  EXPECT_FALSE(caps.brightForeground);
  EXPECT_FALSE(caps.blink);
  EXPECT_TRUE(caps.enterAltScreen.empty());
  EXPECT_TRUE(caps.hideCursor.empty());
  EXPECT_TRUE(caps.cursorStyle.empty());
}

TEST(TerminalCapsTest, MissingEntryGivesXtermLikeDefaults) {
  TerminalCaps caps = TerminalCaps::FromTerminfo("no-such-term", false);
  EXPECT_EQ(caps.colours, 8);
  EXPECT_FALSE(caps.brightForeground);
  EXPECT_TRUE(caps.blink);
  EXPECT_FALSE(caps.unicode);
  // Compared in full, unlike the xterm entry's string, because the built-in default has nothing
  // appended.
  EXPECT_EQ(caps.enterAltScreen, "\x1b[?1049h");
  EXPECT_EQ(caps.hideCursor, "\x1b[?25l");
  EXPECT_EQ(caps.showCursor, "\x1b[?25h");
  EXPECT_TRUE(caps.cursorStyle.empty());

  // An uninstalled entry of an xterm descendant still gets the cursor shape.
  EXPECT_EQ(TerminalCaps::FromTerminfo("xterm-no-such-variant", true).cursorStyle, "\x1b[%p1%d q");
}

}  // namespace
}  // namespace glyphsmith::terminal
