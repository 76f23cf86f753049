/*
 * Checks the bytes FrameRenderer sends, either against exact strings or by feeding them to a small
 * terminal model and comparing its screen with the page. The capability builders vary what the
 * terminal can do and build on one another, so a change to the xterm set reaches them all.
 * Renderer and model both carry state from frame to frame, so a model kept over several frames
 * must be fed every output in order. Shown gives the exact-string tests a known starting frame,
 * and BothWays compares two renderers on the same frames.
 */
#include "terminal/frame_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "console/random_screen_edits.h"
#include "console/screen_pages.h"
#include "console/text_screen.h"

namespace glyphsmith::terminal {
namespace {

// The richest set, from which the other builders take things away. In acsChars the bytes come in
// pairs, the line-drawing code first and the byte that produces it second; here the two are equal
// throughout.
TerminalCaps XtermCaps() {
  TerminalCaps caps;
  caps.colours = 256;
  caps.brightForeground = true;
  caps.blink = true;
  caps.unicode = true;
  caps.hideCursor = "\x1b[?25l";
  caps.showCursor = "\x1b[?25h";
  // A terminfo parameter string: %p1 takes the first parameter and %d prints it, so style 3
  // becomes ESC [ 3 space q.
  caps.cursorStyle = "\x1b[%p1%d q";
  caps.resetCursorStyle = "\x1b[0 q";
  caps.acsChars = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  caps.enterAcs = "\x1b(0";
  caps.exitAcs = "\x1b(B";
  return caps;
}

// Without bright foregrounds the upper eight colours have to be made with bold: light red, 0x0C,
// is expected as 1;31 here and as 91 on the xterm set.
TerminalCaps EightColourCaps() {
  TerminalCaps caps = XtermCaps();
  caps.colours = 8;
  caps.brightForeground = false;
  return caps;
}

TerminalCaps AsciiCaps() {
  TerminalCaps caps = XtermCaps();
  caps.unicode = false;
  return caps;
}

// The Linux console's way: SO and SI switch the line-drawing set.
TerminalCaps AsciiShiftOutCaps() {
  TerminalCaps caps = AsciiCaps();
  caps.enterAcs = "\x0e";
  caps.exitAcs = "\x0f";
  return caps;
}

// With no way to shift, frames fall back to ASCII: the double corner 201, sent as a line-drawing l
// elsewhere, becomes a plus sign.
TerminalCaps AsciiWithoutLineDrawingCaps() {
  TerminalCaps caps = AsciiCaps();
  caps.acsChars.clear();
  caps.enterAcs.clear();
  caps.exitAcs.clear();
  return caps;
}

// Keeps Unicode and eight colours but loses blink and all cursor control, so ScreenShows ignores
// the blink bit and the cursor's visibility for this set.
TerminalCaps BareCaps() {
  TerminalCaps caps = EightColourCaps();
  caps.blink = false;
  caps.hideCursor.clear();
  caps.showCursor.clear();
  caps.cursorStyle.clear();
  caps.resetCursorStyle.clear();
  return caps;
}

// A small 80x25 terminal that understands exactly what the renderer may send
// and models auto-margins with a deferred wrap, as xterm does. Everything
// else (a raw control byte, an unknown sequence, a glyph written while a wrap
// is pending, an address off the screen) is recorded as a fault.
class VtScreen {
 public:
  // Lies beyond the last Unicode code point, as the line-drawing range does, so a cell that was
  // never written cannot pass for any expected glyph.
  static constexpr char32_t kUnpainted = 0xFFFFFF;
  // Line-drawing characters are kept as this plus their ASCII byte.
  static constexpr char32_t kLineDrawing = 0x110000;

  explicit VtScreen(const TerminalCaps& caps) : caps_(caps) {
    glyphs_.fill(kUnpainted);
    // Differs from the -1 of default colours and from all real attributes, 0 to 255, so an
    // unpainted cell fails the comparison and is recognisable in the message.
    attrs_.fill(-2);
  }

  // Colours, cursor and line drawing last from one call to the next, but a sequence does not: one
  // cut off at the end of the bytes is a fault, so a frame's output has to be fed whole.
  void Feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      std::string_view rest = bytes.substr(i);
      // The switches are tried before the byte is classified, because SO and SI are control bytes
      // and would otherwise be faults. The test for empty matters: every string starts with an
      // empty one, and advancing by zero would loop for ever.
      if (!caps_.enterAcs.empty() && rest.starts_with(caps_.enterAcs)) {
        lineDrawing_ = true;
        i += caps_.enterAcs.size();
        continue;
      }
      if (!caps_.exitAcs.empty() && rest.starts_with(caps_.exitAcs)) {
        lineDrawing_ = false;
        i += caps_.exitAcs.size();
        continue;
      }
      auto byte = static_cast<unsigned char>(rest[0]);
      if (byte == 0x1b) {
        i += Escape(rest);
      } else if (byte == '\a') {
        ++bells;
        ++i;
      } else if (byte < 0x20 || byte == 0x7f) {
        Fault("raw control byte " + std::to_string(byte));
        ++i;
      } else if (byte < 0x80) {
        // A line-drawing q is kept as 0x110071, so it cannot be mistaken for the letter q, 0x71,
        // when a shift is missing or left on.
        Put(lineDrawing_ ? kLineDrawing + char32_t{byte} : char32_t{byte});
        ++i;
      } else {
        i += Utf8(rest);
      }
    }
  }

  char32_t GlyphAt(int r, int c) const {
    return glyphs_[static_cast<std::size_t>(console::CellOffset(r, c))];
  }
  int AttrAt(int r, int c) const {
    return attrs_[static_cast<std::size_t>(console::CellOffset(r, c))];
  }
  bool lineDrawing() const { return lineDrawing_; }

  int row = 1;
  int col = 1;
  // Set by a glyph in the last column and cleared only by an address. The column stays at 80
  // meanwhile, so the column alone does not tell whether the cursor is ready for another glyph.
  bool pendingWrap = false;
  bool visible = true;
  int shape = 0;
  int bells = 0;
  std::vector<std::string> faults;

 private:
  void Fault(std::string what) { faults.push_back(std::move(what)); }

  int CurrentAttr() const {
    // ANSI colour order back to the PC's (the mapping is its own inverse).
    constexpr std::array<int, 8> kAnsiToPc = {0, 4, 2, 6, 1, 5, 3, 7};
    // A reset leaves both colours unset, and -1 matches no cell, so the renderer has to name
    // foreground and background before painting.
    if (fg_ < 0 || bg_ < 0) return -1;  // terminal default colours
    // Bold and a bright colour both stand for the PC's intensity bit, which is added once. Both
    // 0;1;31;40 and 0;91;40 set fg_ to 1, which maps to 4, and with 8 added give 0x0C.
    int fg = kAnsiToPc[static_cast<std::size_t>(fg_)] + (bold_ || brightFg_ ? 8 : 0);
    return fg + 16 * kAnsiToPc[static_cast<std::size_t>(bg_)] + (blink_ ? 128 : 0);
  }

  void Put(char32_t glyph) {
    if (pendingWrap) {
      Fault("glyph written while a wrap is pending at row " + std::to_string(row));
      return;
    }
    auto at = static_cast<std::size_t>(console::CellOffset(row, col));
    glyphs_[at] = glyph;
    attrs_[at] = CurrentAttr();
    // The wrap is held back, not carried out: the cursor stays in column 80, and a renderer that
    // counts on the next glyph landing in the following row meets the fault above.
    if (col == console::kCols) {
      pendingWrap = true;
    } else {
      ++col;
    }
  }

  // Returns the number of bytes used. After a fault that is one byte, so Feed still moves on.
  std::size_t Utf8(std::string_view rest) {
    auto lead = static_cast<unsigned char>(rest[0]);
    if (!caps_.unicode) Fault("non-ASCII byte without Unicode");
    // The lead byte gives the length; a stray continuation byte, 0x80 to 0xBF, falls through to 1
    // and is reported as broken.
    std::size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (size == 1 || rest.size() < size) {
      Fault("broken UTF-8");
      return 1;
    }
    // The shift leaves just the lead byte's payload bits. For E2 86 90 the mask is 0x0F and keeps
    // 2; the next two bytes add six bits each, giving 0x86 and then 0x2190, the left arrow.
    char32_t cp = lead & (0x7F >> size);
    for (std::size_t k = 1; k < size; ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(rest[k]) & 0x3F);
    }
    Put(cp);
    return size;
  }

  // Returns the length of the whole sequence, or a single byte for an unknown one, whose remaining
  // bytes are then read as ordinary text.
  std::size_t Escape(std::string_view rest) {
    if (rest.size() >= 3 && rest[1] == '(' && (rest[2] == '0' || rest[2] == 'B')) {
      lineDrawing_ = rest[2] == '0';
      return 3;
    }
    if (rest.size() < 3 || rest[1] != '[') {
      Fault("unknown escape");
      return 1;
    }
    std::size_t i = 2;
    bool isPrivate = rest[i] == '?';
    if (isPrivate) ++i;
    // An absent number is held as -1 and not as 0, so that each command can apply its own default:
    // ESC [ H gives one absent value, and ESC [ 5 ; H gives 5 and an absent one.
    std::vector<int> params(1, -1);
    while (i < rest.size() &&
           (std::isdigit(static_cast<unsigned char>(rest[i])) || rest[i] == ';')) {
      if (rest[i] == ';') {
        params.push_back(-1);
      } else {
        // The first digit replaces the absent mark: for 12 the value goes from -1 to 1 and then to
        // 12.
        params.back() = std::max(params.back(), 0) * 10 + (rest[i] - '0');
      }
      ++i;
    }
    // Bytes from space to slash may stand before the final letter; the cursor style sequence has a
    // space there, which sets it apart from a plain q.
    std::string intermediates;
    while (i < rest.size() && rest[i] >= 0x20 && rest[i] <= 0x2F)
      intermediates += rest[i++];
    if (i >= rest.size()) {
      Fault("unterminated CSI");
      return rest.size();
    }
    Csi(isPrivate, params, intermediates, rest[i]);
    return i + 1;
  }

  void Csi(bool isPrivate, const std::vector<int>& params, const std::string& intermediates,
           char command) {
    // The fallback covers a missing or empty parameter only. A written 0 is kept, so an address of
    // row 0 is still caught as off the screen.
    auto param = [&](std::size_t k, int fallback) {
      return k < params.size() && params[k] >= 0 ? params[k] : fallback;
    };
    if (isPrivate && intermediates.empty() && params.size() == 1 && params[0] == 25 &&
        (command == 'h' || command == 'l')) {
      visible = command == 'h';
    } else if (isPrivate) {
      Fault("unknown private mode");
    } else if (intermediates == " " && command == 'q') {
      shape = param(0, 0);
    } else if (!intermediates.empty()) {
      Fault("unknown CSI");
    } else if (command == 'H') {
      int r = param(0, 1);
      int c = param(1, 1);
      if (r < 1 || r > console::kRows || c < 1 || c > console::kCols)
        Fault("address off the screen");
      // Clamping after the fault keeps the later writes inside the arrays, so the test fails with
      // a message and does not crash.
      row = std::clamp(r, 1, console::kRows);
      col = std::clamp(c, 1, console::kCols);
      pendingWrap = false;
    } else if (command == 'J' && param(0, 0) == 2) {
      // Clearing paints with the current colours. After a reset that is -1 everywhere, so blank
      // cells must be painted again in explicit colours before they match the page. The cursor
      // does not move.
      glyphs_.fill(U' ');
      attrs_.fill(CurrentAttr());
    } else if (command == 'm') {
      // An empty parameter counts as 0, so ESC [ m is a full reset.
      for (int p : params)
        Sgr(p < 0 ? 0 : p);
    } else {
      Fault(std::string("unknown CSI ") + command);
    }
  }

  void Sgr(int p) {
    if (p == 0) {
      fg_ = bg_ = -1;
      bold_ = blink_ = brightFg_ = false;
    } else if (p == 1) {
      bold_ = true;
    } else if (p == 5) {
      blink_ = true;
    } else if (p >= 30 && p <= 37) {
      // A normal colour ends a bright one but leaves bold alone, which only a reset takes away. A
      // renderer that went from 1;31 to 34 without a reset would show light blue.
      fg_ = p - 30;
      brightFg_ = false;
    } else if (p >= 90 && p <= 97) {
      fg_ = p - 90;
      brightFg_ = true;
    } else if (p >= 40 && p <= 47) {
      bg_ = p - 40;
    } else {
      Fault("unknown SGR " + std::to_string(p));
    }
  }

  TerminalCaps caps_;
  std::array<char32_t, console::kCellCount> glyphs_{};
  std::array<int, console::kCellCount> attrs_{};
  bool lineDrawing_ = false;
  int fg_ = -1;
  int bg_ = -1;
  bool bold_ = false;
  bool blink_ = false;
  bool brightFg_ = false;
};

// The screen shows the page's glyphs and colours, the cursor and nothing else.
::testing::AssertionResult ScreenShows(const VtScreen& screen, const TerminalCaps& caps,
                                       const console::Frame& frame) {
  // Checked first, as a fault can throw off everything after it. Faults are not cleared, so one
  // keeps failing each later check on the same model, and the message names the oldest.
  if (!screen.faults.empty()) {
    return ::testing::AssertionFailure() << "terminal fault: " << screen.faults.front();
  }
  if (screen.lineDrawing()) return ::testing::AssertionFailure() << "line drawing left on";
  for (int row = 1; row <= console::kRows; ++row) {
    for (int col = 1; col <= console::kCols; ++col) {
      console::Cell cell = (*frame.cells)[static_cast<std::size_t>(console::CellOffset(row, col))];
      char32_t glyph = screen.GlyphAt(row, col);
      // A terminal without blink cannot show bit 7, so it is left out of the expected attribute:
      // 0x9E has to appear as 0x1E.
      int attr = caps.blink ? cell.attr : cell.attr & 0x7F;
      bool glyphOk;
      if (caps.unicode) {
        glyphOk = glyph == console::kCp437ToUnicode[cell.ch];
      } else if (cell.ch >= 32 && cell.ch < 127) {
        glyphOk = glyph == cell.ch;
      } else {
        // Only printable ASCII or the line-drawing set, whatever the code.
        glyphOk = glyph >= VtScreen::kLineDrawing
                      ? glyph > VtScreen::kLineDrawing + 32 && glyph < VtScreen::kLineDrawing + 127
                      : glyph >= 32 && glyph < 127;
      }
      if (!glyphOk || screen.AttrAt(row, col) != attr) {
        return ::testing::AssertionFailure()
               << "cell (" << row << ", " << col << ") holds code " << int{cell.ch} << " attr "
               << int{cell.attr} << " but shows U+" << std::hex << std::uint32_t{glyph} << std::dec
               << " in attr " << screen.AttrAt(row, col);
      }
    }
  }
  // Being in the right column is not enough: after a glyph in column 80 a wrap is pending, and the
  // renderer must address the cursor again even if it belongs there.
  if (screen.pendingWrap || screen.row != frame.cursorRow || screen.col != frame.cursorCol) {
    return ::testing::AssertionFailure() << "cursor at (" << screen.row << ", " << screen.col
                                         << (screen.pendingWrap ? ", wrap pending" : "") << ")";
  }
  if (!caps.hideCursor.empty() && screen.visible != frame.cursorVisible) {
    return ::testing::AssertionFailure() << "cursor visibility " << screen.visible;
  }
  return ::testing::AssertionSuccess();
}

// A page of every code in every attribute, in an order that puts control
// codes, column 80 and the bottom-right cell through their paces.
console::PageCells EveryCodePage() {
  console::PageCells page;
  for (std::size_t i = 0; i < page.size(); ++i) {
    // Code and attribute advance together, so a code always has the same attribute: code 27 goes
    // with 27 * 7 + 3 = 192. As 7 is odd, each run of 256 cells goes through all codes and all
    // attributes once.
    page[i] = console::Cell{static_cast<std::uint8_t>(i % 256),
                            static_cast<std::uint8_t>((i * 7 + 3) % 256)};
  }
  return page;
}

// A builder with the name that failures are traced under; make is called per case, so no test sees
// another's changes to the capabilities.
struct CapsCase {
  const char* name;
  TerminalCaps (*make)();
};

const CapsCase kCapsCases[] = {
    {"xterm", XtermCaps},
    {"eight colours", EightColourCaps},
    {"ascii", AsciiCaps},
    {"ascii with SO/SI", AsciiShiftOutCaps},
    {"ascii without line drawing", AsciiWithoutLineDrawingCaps},
    {"bare", BareCaps},
};

TEST(FrameRendererTest, FirstFrameShowsEveryCodeAsAGlyph) {
  for (const CapsCase& c : kCapsCases) {
    SCOPED_TRACE(c.name);
    TerminalCaps caps = c.make();
    FrameRenderer renderer(caps);
    console::PageCells page = EveryCodePage();
    console::Frame frame{.cells = &page, .cursorRow = 12, .cursorCol = 40, .cursorVisible = true};
    std::string out;
    renderer.Render(frame, out);

    // The model starts unpainted, so a cell the first frame leaves out is caught even if it is
    // blank.
    VtScreen screen(caps);
    screen.Feed(out);
    EXPECT_TRUE(ScreenShows(screen, caps, frame));
    // The page holds code 7, which would ring the bell if it were sent raw.
    EXPECT_EQ(screen.bells, 0);
    if (!caps.unicode) {
      for (char byte : out)
        EXPECT_LT(static_cast<unsigned char>(byte), 0x80);
    }
  }
}

// Random edits of every size, cursor moves and repaints: after each frame the
// terminal shows exactly the page, whatever the output was.
TEST(FrameRendererTest, StaysInStepOverRandomFrames) {
  for (const CapsCase& c : kCapsCases) {
    SCOPED_TRACE(c.name);
    TerminalCaps caps = c.make();
    FrameRenderer renderer(caps);
    VtScreen screen(caps);
    // The fixed seed makes a failing round fail again on the next run, and each set of
    // capabilities starts the sequence afresh.
    std::mt19937 random(20240611);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    console::PageCells page = console::BlankPage();
    int bellsRung = 0;
    for (int round = 0; round < 300; ++round) {
      SCOPED_TRACE(round);
      // No edits at all leaves frames in which only the cursor or bell may change; 2000 draws, one
      // for each cell of the page on average, rewrite much of it at once.
      int edits = std::array{0, 1, 3, 80, 2000}[static_cast<std::size_t>(pick(0, 4))];
      for (int e = 0; e < edits; ++e) {
        // Bias towards the last column and the bottom-right cell.
        int row = pick(0, 9) == 0 ? console::kRows : pick(1, console::kRows);
        int col = pick(0, 4) == 0 ? console::kCols : pick(1, console::kCols);
        page[static_cast<std::size_t>(console::CellOffset(row, col))] = console::Cell{
            static_cast<std::uint8_t>(pick(0, 255)), static_cast<std::uint8_t>(pick(0, 255))};
      }
      console::Frame frame{.cells = &page,
                           .cursorRow = pick(1, console::kRows),
                           .cursorCol = pick(0, 3) == 0 ? console::kCols : pick(1, console::kCols),
                           .cursorVisible = pick(0, 1) == 1,
                           .shapeStart = pick(0, 1) == 0 ? 4 : 7,
                           .shapeStop = 8,
                           .bells = pick(0, 5) == 0 ? 1 : 0};
      // The model counts bells over its whole life, so the expected number is a running total. A
      // frame rings at most one, which stays below the renderer's cap.
      bellsRung += frame.bells;
      // The model keeps its old content here, so the repaint has to bring a screen that is already
      // full back into step.
      if (pick(0, 30) == 0) renderer.Invalidate();
      std::string out;
      renderer.Render(frame, out);
      screen.Feed(out);
      ASSERT_TRUE(ScreenShows(screen, caps, frame));
      ASSERT_EQ(screen.bells, bellsRung);
    }
  }
}

// A renderer that has shown a blank page in attribute 7 with the cursor
// hidden on (1, 1).
struct Shown {
  // The first output is thrown away, so Render afterwards returns just the difference from that
  // frame.
  explicit Shown(TerminalCaps caps = XtermCaps()) : renderer(std::move(caps)) {
    std::string out;
    renderer.Render(frame, out);
  }
  // Changes the page only; nothing is sent until Render. The default attribute is that of the
  // blank page, so such a cell needs no colour sequence.
  void Set(int row, int col, std::uint8_t ch, std::uint8_t attr = 7) {
    page[static_cast<std::size_t>(console::CellOffset(row, col))] = console::Cell{ch, attr};
  }
  std::string Render() {
    std::string out;
    renderer.Render(frame, out);
    return out;
  }

  FrameRenderer renderer;
  console::PageCells page = console::BlankPage();
  // Points at the page in the same object, so a Shown must not be copied: the copy's frame would
  // still show the original's page.
  console::Frame frame{.cells = &page, .cursorRow = 1, .cursorCol = 1};
};

// Each case starts from its own Shown with the cursor on (1, 1), so the strings hold no colours,
// and an address follows the text only where the cursor did not end up in place. Writing column 20
// leaves it on 21, which needs none, but after column 80 it is addressed again.
TEST(FrameRendererTest, SendsOnlyWhatChanged) {
  struct Case {
    const char* name;
    std::vector<std::array<int, 3>> cells;  // row, col, code
    int cursorRow, cursorCol;
    std::string expected;
  };
  const Case cases[] = {
      {"nothing", {}, 1, 1, ""},
      {"cursor only", {}, 5, 10, "\x1b[5;10H"},
      {"one cell", {{10, 20, 'X'}}, 1, 1, "\x1b[10;20HX\x1b[1;1H"},
      {"cursor already behind the cell", {{10, 20, 'X'}}, 10, 21, "\x1b[10;20HX"},
      {"a run is addressed once",
       {{3, 5, 'a'}, {3, 6, 'b'}, {3, 7, 'c'}},
       1,
       1,
       "\x1b[3;5Habc\x1b[1;1H"},
      {"a gap is addressed", {{3, 5, 'a'}, {3, 7, 'c'}}, 1, 1, "\x1b[3;5Ha\x1b[3;7Hc\x1b[1;1H"},
      {"no reliance on the wrap after column 80",
       {{3, 80, 'A'}, {4, 1, 'B'}},
       1,
       1,
       "\x1b[3;80HA\x1b[4;1HB\x1b[1;1H"},
      {"bottom-right cell, cursor there", {{25, 80, 'Z'}}, 25, 80, "\x1b[25;80HZ\x1b[25;80H"},
      {"Esc shows as an arrow", {{1, 1, 27}}, 1, 1, "\xE2\x86\x90\x1b[1;1H"},
      {"CSI byte shows as a cent sign", {{1, 1, 155}}, 1, 2, "\xC2\xA2"},
      {"bell code shows as a bullet", {{1, 1, 7}}, 1, 2, "\xE2\x80\xA2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shown shown;
    for (auto [row, col, code] : c.cells)
      shown.Set(row, col, static_cast<std::uint8_t>(code));
    shown.frame.cursorRow = c.cursorRow;
    shown.frame.cursorCol = c.cursorCol;
    EXPECT_EQ(shown.Render(), c.expected);
    EXPECT_EQ(shown.Render(), "");  // and nothing again
  }

  // A cell holding 0 where a glyph was is a blank again.
  Shown shown;
  shown.Set(1, 1, 'q');
  // The cursor belongs right behind the written cell, so the q needs no address after it. For the
  // blank the cursor must go back to (1, 1) first, and writing the space leaves it in place again.
  shown.frame.cursorCol = 2;
  EXPECT_EQ(shown.Render(), "q");
  shown.Set(1, 1, 0);
  EXPECT_EQ(shown.Render(), "\x1b[1;1H ");
}

// The PC has blue in bit 0 and red in bit 2, ANSI the other way round. Attribute 0x9E splits into
// blink, foreground 14 and background 1: 5, 93 and 44 with sixteen colours, or 1;5;33;44 with
// eight. Each sequence starts with 0, so nothing is left over from the colours before.
TEST(FrameRendererTest, ColoursInAnsiOrder) {
  struct Case {
    std::uint8_t attr;
    const char* bright;   // 16 colours and blink
    const char* eight;    // 8 colours and blink
    const char* noBlink;  // 16 colours, no blink
  };
  const Case cases[] = {
      {0x01, "\x1b[0;34;40m", "\x1b[0;34;40m", "\x1b[0;34;40m"},        // blue
      {0x04, "\x1b[0;31;40m", "\x1b[0;31;40m", "\x1b[0;31;40m"},        // red
      {0x06, "\x1b[0;33;40m", "\x1b[0;33;40m", "\x1b[0;33;40m"},        // brown
      {0x03, "\x1b[0;36;40m", "\x1b[0;36;40m", "\x1b[0;36;40m"},        // cyan
      {0x0C, "\x1b[0;91;40m", "\x1b[0;1;31;40m", "\x1b[0;91;40m"},      // light red
      {0x08, "\x1b[0;90;40m", "\x1b[0;1;30;40m", "\x1b[0;90;40m"},      // dark grey
      {0x47, "\x1b[0;37;41m", "\x1b[0;37;41m", "\x1b[0;37;41m"},        // white on red
      {0x1F, "\x1b[0;97;44m", "\x1b[0;1;37;44m", "\x1b[0;97;44m"},      // bright white on blue
      {0x60, "\x1b[0;30;43m", "\x1b[0;30;43m", "\x1b[0;30;43m"},        // black on brown
      {0x9E, "\x1b[0;5;93;44m", "\x1b[0;1;5;33;44m", "\x1b[0;93;44m"},  // blinking yellow on blue
      {0x85, "\x1b[0;5;35;40m", "\x1b[0;5;35;40m", "\x1b[0;35;40m"},    // blinking magenta
  };
  TerminalCaps noBlink = XtermCaps();
  noBlink.blink = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.attr});
    for (auto [caps, sgr] :
         {std::pair{XtermCaps(), c.bright}, std::pair{EightColourCaps(), c.eight},
          std::pair{noBlink, c.noBlink}}) {
      // The starting page is in attribute 7, which none of the cases uses, so each one has to send
      // its colours.
      Shown shown(caps);
      shown.Set(1, 1, 'A', c.attr);
      shown.Set(1, 2, 'B', c.attr);
      // One SGR for both cells; the cursor goes back to (1, 1).
      EXPECT_EQ(shown.Render(), std::string(sgr) + "AB\x1b[1;1H");
    }
  }
}

// The start and stop values choose between two styles: 7 to 8 and 6 to 7 give the underline, 3,
// while 4 to 8 and 0 to 8 give the block, 1.
TEST(FrameRendererTest, CursorVisibilityAndShape) {
  Shown shown;
  console::Frame& frame = shown.frame;
  frame.cursorVisible = true;
  frame.shapeStart = 7;
  frame.shapeStop = 8;
  EXPECT_EQ(shown.Render(), "\x1b[?25h\x1b[3 q");  // blinking underline
  EXPECT_EQ(shown.Render(), "");
  frame.shapeStart = 4;                   // insert mode
  EXPECT_EQ(shown.Render(), "\x1b[1 q");  // blinking block
  // The numbers change but the style does not, and it is the style that decides whether anything
  // is sent.
  frame.shapeStart = 0;
  EXPECT_EQ(shown.Render(), "");  // still a block
  frame.cursorVisible = false;
  EXPECT_EQ(shown.Render(), "\x1b[?25l");
  // Showing may reset the shape on some terminals, so it is always sent along.
  frame.cursorVisible = true;
  EXPECT_EQ(shown.Render(), "\x1b[?25h\x1b[1 q");
  frame.cursorVisible = false;
  EXPECT_EQ(shown.Render(), "\x1b[?25l");
  frame.shapeStart = 6;
  frame.shapeStop = 7;
  EXPECT_EQ(shown.Render(), "");  // a hidden cursor's shape waits
  frame.cursorVisible = true;
  EXPECT_EQ(shown.Render(), "\x1b[?25h\x1b[3 q");

  // Without a cursor style, only the visibility.
  TerminalCaps caps = XtermCaps();
  caps.cursorStyle.clear();
  Shown plain(caps);
  plain.frame.cursorVisible = true;
  EXPECT_EQ(plain.Render(), "\x1b[?25h");
  plain.frame.shapeStart = 4;
  EXPECT_EQ(plain.Render(), "");
}

// At most three bells go out for a frame, so 40 gives three, and a negative count gives none.
TEST(FrameRendererTest, BellsAreCappedPerFrame) {
  for (auto [bells, expected] : {std::pair{0, ""}, std::pair{1, "\a"}, std::pair{2, "\a\a"},
                                 std::pair{40, "\a\a\a"}, std::pair{-1, ""}}) {
    Shown shown;
    shown.frame.bells = bells;
    EXPECT_EQ(shown.Render(), expected) << bells;
  }
}

TEST(FrameRendererTest, InvalidateRepaintsOnAScreenOfUnknownContent) {
  TerminalCaps caps = XtermCaps();
  Shown shown(caps);
  shown.page = EveryCodePage();
  shown.frame.cursorVisible = true;
  shown.frame.cursorRow = 25;
  shown.frame.cursorCol = 80;
  // Puts the page and the visible cursor on record, so that the output after Invalidate cannot be
  // explained by a change in the frame.
  shown.Render();

  shown.renderer.Invalidate();
  // The reset is expected at offset 6, the length of the hide sequence, which leaves room for that
  // sequence and nothing more before it.
  std::string out = shown.Render();
  // The SGR is reset before the clear, which paints in the current background.
  EXPECT_EQ(out.find("\x1b[0m\x1b[H\x1b[2J"), caps.hideCursor.size());
  VtScreen screen(caps);
  // The model normally starts with the cursor visible. Starting it hidden means that the output
  // itself has to show it.
  screen.visible = false;
  screen.Feed(out);
  EXPECT_TRUE(ScreenShows(screen, caps, shown.frame));
  // A new model has shape 0, so 3 must come from this output: Invalidate makes the renderer send
  // the cursor style again too.
  EXPECT_EQ(screen.shape, 3);
  EXPECT_TRUE(screen.visible);
}

// The line-drawing set has single lines only, so 179 and 186 both become x. Shifts enclose runs:
// the a between those two is sent after shifting out, and the second x needs a new shift in. Each
// output ends shifted out, or the next frame's text would come out as lines.
TEST(FrameRendererTest, LineDrawingAndAsciiWithoutUnicode) {
  struct Case {
    std::vector<std::uint8_t> codes;  // written from (1, 1) on
    const char* withLineDrawing;
    const char* plain;
  };
  const Case cases[] = {
      {{201, 205, 205, 187}, "\x1b(0lqqk\x1b(B", "+--+"},  // a double frame's top
      {{179, 'a', 186}, "\x1b(0x\x1b(Ba\x1b(0x\x1b(B", "|a|"},
      {{197, 206, 196}, "\x1b(0nnq\x1b(B", "++-"},
      {{177, 178}, "\x1b(0a\x1b(B#", ":#"},    // medium and dark shade
      {{130, 142, 164, 155}, "eAnc", "eAnc"},  // accents to base letters; 155 is the cent sign
      {{27, 0, 7, 13, 10}, "< \x1b(0~\x1b(B?#", "< *?#"},
      {{65, 33, 126}, "A!~", "A!~"},
  };
  for (const Case& c : cases) {
    for (auto [caps, expected] : {std::pair{AsciiCaps(), c.withLineDrawing},
                                  std::pair{AsciiWithoutLineDrawingCaps(), c.plain}}) {
      SCOPED_TRACE(expected);
      Shown shown(caps);
      for (std::size_t i = 0; i < c.codes.size(); ++i) {
        shown.Set(1, static_cast<int>(i) + 1, c.codes[i]);
      }
      // With the cursor expected right behind the last cell, no address follows and the strings
      // hold glyphs and shifts alone.
      shown.frame.cursorCol = static_cast<int>(c.codes.size()) + 1;
      EXPECT_EQ(shown.Render(), expected);
    }
  }
}

// Terminals that shift into line drawing (screen, the Linux console) need
// their second set made the line-drawing one before the first shift, or the
// frames come out as letters; the first frame does that.
TEST(FrameRendererTest, TheFirstFrameEnablesLineDrawingBeforeShiftingIntoIt) {
  TerminalCaps caps = AsciiShiftOutCaps();
  // SO switches to the second character set, and this sequence makes that set the line-drawing
  // one. The output is searched directly, as VtScreen does not know the sequence.
  caps.enableAcs = "\x1b)0";
  FrameRenderer renderer(caps);
  console::PageCells page = console::BlankPage();
  // Code 218 is the upper left corner of a single frame, the line-drawing l looked for between SO
  // and SI below.
  page[static_cast<std::size_t>(console::CellOffset(1, 1))] = console::Cell{218, 7};
  console::Frame frame{.cells = &page, .cursorRow = 1, .cursorCol = 2};
  std::string out;
  renderer.Render(frame, out);
  const std::size_t enabled = out.find("\x1b)0");
  ASSERT_NE(enabled, std::string::npos) << ::testing::PrintToString(out);
  EXPECT_LT(enabled, out.find("\x0el\x0f")) << ::testing::PrintToString(out);
}

// On a terminal that wraps at once in the last column, writing the last cell
// of the screen would scroll it; such terminals never get that cell, while
// terminals with a deferred wrap do.
TEST(FrameRendererTest, TheLastCellIsSkippedOnlyWhereWritingItWouldScroll) {
  struct Case {
    const char* name;
    bool deferredWrap;
    bool lastCellSent;
  };
  for (const Case& c : {Case{"deferred wrap", true, true}, Case{"immediate wrap", false, false}}) {
    SCOPED_TRACE(c.name);
    TerminalCaps caps = XtermCaps();
    caps.autoMargins = true;
    caps.deferredWrap = c.deferredWrap;
    FrameRenderer renderer(caps);
    console::PageCells page = console::BlankPage();
    console::Frame frame{.cells = &page, .cursorRow = 1, .cursorCol = 1, .cursorVisible = true};
    std::string out;
    renderer.Render(frame, out);

    // Neither letter occurs in the control sequences, so finding it in the output means that its
    // cell was sent.
    page[console::CellOffset(25, 80)] = console::Cell{'X', 0x1E};
    page[console::CellOffset(25, 79)] = console::Cell{'Y', 0x1E};
    // Only the bytes of the second frame are to be searched.
    out.clear();
    renderer.Render(frame, out);
    EXPECT_NE(out.find('Y'), std::string::npos) << "the cell before it is always sent";
    EXPECT_EQ(out.find('X') != std::string::npos, c.lastCellSent);
  }
}

// Two renderers fed the same frames of one text screen: one compares only the
// damage, the other, fed the frames without their serial, the whole page.
struct BothWays {
  explicit BothWays(const TerminalCaps& caps) : damageDriven(caps), wholePage(caps) {}

  // Renders the screen's next frame both ways; the output, which must match.
  ::testing::AssertionResult Render(console::TextScreen& screen, std::string& out) {
    // The frame is taken once and given to both renderers, so cells, cursor and bells are the same
    // and only the way of comparing differs.
    frame = screen.TakeFrame();
    console::Frame anonymous = frame;
    // With serial 0 the damage, though copied along, is not relied on and the whole page is
    // compared.
    anonymous.serial = 0;
    out.clear();
    damageDriven.Render(frame, out);
    std::string whole;
    wholePage.Render(anonymous, whole);
    if (out == whole) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "damage-driven output\n  " << ::testing::PrintToString(out)
           << "\nwhole-page output\n  " << ::testing::PrintToString(whole);
  }

  // Both renderers have to get the same frames and the same calls to Invalidate; otherwise their
  // records of the terminal drift apart and the outputs differ for that reason alone.
  FrameRenderer damageDriven;
  FrameRenderer wholePage;
  // Kept after Render so that the test can compare the terminal with the frame it was given.
  console::Frame frame;
};

TerminalCaps ImmediateWrapCaps() {
  TerminalCaps caps = XtermCaps();
  caps.deferredWrap = false;
  return caps;
}

// Random edits of the screen the editor draws on, with scrolling, page copies
// and page switches among them: comparing only the damage gives the same bytes
// as comparing the whole page, frame after frame, and the terminal shows the
// page throughout.
TEST(FrameRendererTest, DamageDrivenOutputIsTheWholePageComparisonsByteForByte) {
  const CapsCase cases[] = {{"xterm", XtermCaps},
                            {"ascii with SO/SI", AsciiShiftOutCaps},
                            {"immediate wrap", ImmediateWrapCaps}};
  for (const CapsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TerminalCaps caps = c.make();
    // Where the last cell is never written the terminal model cannot agree.
    const bool checkScreen = caps.deferredWrap;
    std::mt19937 random(9127);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    console::TextScreen screen(EveryCodePage(), console::kRows, 1);
    BothWays both(caps);
    VtScreen terminal(caps);
    std::string out;
    for (int round = 0; round < 2000; ++round) {
      SCOPED_TRACE(round);
      // A round may have no edits, so frames with little or no damage are compared as well.
      const int edits = pick(0, 5);
      for (int e = 0; e < edits; ++e)
        console::ApplyRandomScreenEdit(screen, random);
      if (pick(0, 60) == 0) {
        // Both in the same round, or one would repaint everything while the other sent a
        // difference.
        both.damageDriven.Invalidate();
        both.wholePage.Invalidate();
      }
      ASSERT_TRUE(both.Render(screen, out));
      terminal.Feed(out);
      if (checkScreen) {
        ASSERT_TRUE(ScreenShows(terminal, caps, both.frame));
      }
    }
  }
}

// Each case draws a picture, shows it in full and then takes its steps one at a time. After every
// step the two outputs must agree, and the terminal must show the frame.
TEST(FrameRendererTest, DamageDrivenOutputAfterScrollsPageCopiesAndPageSwitches) {
  // Fills each row with its own letter, B in row 1 up to Z in row 25, and with changing colours,
  // so that a scroll by one row alters every row it moves.
  const auto picture = [](console::TextScreen& s) {
    for (int row = 1; row <= console::kRows; ++row) {
      s.MoveCursor(row, 1);
      s.SetColors(row % 16, row % 8);
      s.PutGlyphs(
          std::string(static_cast<std::size_t>(console::kCols), static_cast<char>('A' + row)));
    }
  };
  struct Step {
    std::function<void(console::TextScreen&)> act;
    // False for a step whose work stays out of sight; its frame must then send nothing at all.
    bool seen = true;  // the frame after it has output
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;  // each followed by a frame
  };
  const std::vector<Case> cases = {
      {"a line break on row 24 scrolls", {{[](console::TextScreen& s) {
         s.MoveCursor(console::kWindowRows, 1);
         s.PutLine("new line");
       }}}},
      {"a wrap from column 80 of row 24 scrolls",
       {{[](console::TextScreen& s) {
          // The dashes fill row 24 up to its last column, and the next step writes one more
          // character, so the frames before and after that character are both compared.
          s.MoveCursor(console::kWindowRows, 1);
          s.PutText(std::string(static_cast<std::size_t>(console::kCols), '-'));
        }},
        {[](console::TextScreen& s) { s.PutText("Y"); }}}},
      {"a dialog over the picture and the picture back",
       {{[](console::TextScreen& s) {
          // The picture is saved on another page before the dialog covers it. The second step
          // copies it all back, although only the dialog's five rows of 18 cells had changed.
          s.CopyPage(console::kShownPage, console::kDialogPage);
          s.SetColors(15, 1);
          for (int row = 5; row <= 9; ++row) {
            s.MoveCursor(row, 20);
            s.PutText("      dialog      ");
          }
        }},
        {[](console::TextScreen& s) { s.CopyPage(console::kDialogPage, console::kShownPage); }}}},
      {"a page laid out out of sight, shown, and the first page back",
       {{[](console::TextScreen& s) {
           // The first argument is the page written to, the second the one shown. Here they
           // differ, so the text must not reach the terminal until the next step shows that page.
           s.SelectPages(console::kDialogPage, console::kShownPage);
           s.ClearScreen();
           s.PutLine("laid out on page 1");
         },
         false},
        {[](console::TextScreen& s) { s.SelectPages(console::kDialogPage, console::kDialogPage); }},
        {[](console::TextScreen& s) {
          s.PutText("more");
          s.MoveCursor(10, 10);
        }},
        {[](console::TextScreen& s) { s.SelectPages(console::kShownPage, console::kShownPage); }}}},
      {"a page shown and written within one frame", {{[](console::TextScreen& s) {
         // The other page comes and goes before a frame is taken, so the terminal must never see
         // the bar, only the z on the first page.
         s.SelectPages(console::kErrorBarPage, console::kErrorBarPage);
         s.PutText("bar");
         s.SelectPages(console::kShownPage, console::kShownPage);
         s.MoveCursor(3, 3);
         s.PutText("z");
       }}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console::TextScreen screen(console::BlankPage(), 1, 1);
    picture(screen);
    BothWays both(XtermCaps());
    VtScreen terminal(XtermCaps());
    std::string out;
    // Gives both renderers and the model a common starting point; without it the steps would have
    // nothing to be compared from, so a failure ends the test.
    ASSERT_TRUE(both.Render(screen, out));
    terminal.Feed(out);
    for (std::size_t step = 0; step < c.steps.size(); ++step) {
      SCOPED_TRACE(step);
      c.steps[step].act(screen);
      EXPECT_TRUE(both.Render(screen, out));
      EXPECT_EQ(!out.empty(), c.steps[step].seen) << ::testing::PrintToString(out);
      terminal.Feed(out);
      EXPECT_TRUE(ScreenShows(terminal, XtermCaps(), both.frame));
    }
  }
}

// A frame's damage is trusted only by the renderer that showed the frame
// before it; any other frame is compared in full.
TEST(FrameRendererTest, DamageIsUsedOnlyForTheFrameAfterTheOneShown) {
  struct Case {
    const char* name;
    std::uint64_t serial;  // of the second frame; the first is 1
    std::string expected;
  };
  const Case cases[] = {
      {"the next frame: a change outside its damage is not seen", 2, ""},
      {"a frame was missed", 3, "\x1b[10;20HX\x1b[1;1H"},
      {"the same frame again", 1, "\x1b[10;20HX\x1b[1;1H"},
      {"a frame made by hand", 0, "\x1b[10;20HX\x1b[1;1H"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shown shown;
    shown.frame.serial = 1;
    // Makes serial 1 the frame last shown, so that 2 is the one that follows it.
    shown.Render();
    shown.Set(10, 20, 'X');
    shown.frame.serial = c.serial;
    // The damage names row 5 on purpose, while the change is in row 10. Empty output therefore
    // shows that the damage was relied on, and an X that the whole page was compared.
    shown.frame.damage.Add(5, 1, console::kCols);
    EXPECT_EQ(shown.Render(), c.expected);
  }
}

}  // namespace
}  // namespace glyphsmith::terminal
