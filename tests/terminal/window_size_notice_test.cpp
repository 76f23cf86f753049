/*
 * Checks the notice shown when a terminal is smaller than 80 x 25, from the size test through the
 * wrapped lines to the escape bytes. Layout cases compare the joined text, so they accept
 * different line breaks, and recompute each line's centred position from the terminal size. The
 * byte test builds its expected string from the same layout call, then pins one literal result.
 */
#include "terminal/window_size_notice.h"

#include <gtest/gtest.h>

#include <string>

namespace glyphsmith::terminal {
namespace {

// A zero dimension counts as unknown and passes, but the other one is still checked: 0 x 20 fails
// because 20 < 25, while 100 x 0 passes.
TEST(FitsPicture, NeedsBothDimensionsUnlessUnknown) {
  struct Case {
    int cols, rows;
    bool fits;
  };
  for (const Case& c :
       {Case{80, 25, true}, Case{200, 60, true}, Case{79, 25, false}, Case{80, 24, false},
        Case{0, 0, true}, Case{0, 20, false}, Case{100, 0, true}}) {
    EXPECT_EQ(FitsPicture(c.cols, c.rows), c.fits) << c.cols << " x " << c.rows;
  }
}

std::string Joined(const std::vector<NoticeLine>& lines) {
  std::string text;
  for (const NoticeLine& line : lines)
    text += (text.empty() ? "" : " ") + line.text;
  return text;
}

// Whether one line holds `a` or `b` whole.
bool OnOneLine(const std::vector<NoticeLine>& lines, const std::string& a, const std::string& b) {
  for (const NoticeLine& line : lines) {
    if (line.text.find(a) != std::string::npos || line.text.find(b) != std::string::npos) {
      return true;
    }
  }
  return false;
}

TEST(LayoutSizeNotice, CentredLinesThatKeepBothSizesReadable) {
  struct Case {
    int cols, rows;
    bool fullWording;
  };
  // Full wording is expected only where it wraps into the available rows. At 30 x 2 it would need
  // three lines, so a shorter form carrying both sizes must appear instead.
  for (const Case& c : {Case{79, 25, true}, Case{60, 20, true}, Case{24, 10, true},
                        Case{16, 24, true}, Case{10, 5, false}, Case{30, 2, false},
                        Case{20, 1, false}, Case{12, 3, false}, Case{6, 3, false}}) {
    const std::string have = std::to_string(c.cols) + " x " + std::to_string(c.rows);
    const std::string haveTight = std::to_string(c.cols) + "x" + std::to_string(c.rows);
    SCOPED_TRACE(have);
    const std::vector<NoticeLine> lines = LayoutSizeNotice(c.cols, c.rows);
    // The fatal check protects the lines.front() calls below.
    ASSERT_FALSE(lines.empty());
    ASSERT_LE(lines.size(), static_cast<std::size_t>(c.rows)) << Joined(lines);
    EXPECT_TRUE(OnOneLine(lines, "80 x 25", "80x25")) << Joined(lines);
    EXPECT_TRUE(OnOneLine(lines, have, haveTight)) << Joined(lines);
    if (c.fullWording) {
      EXPECT_EQ(Joined(lines),
                "Glyphsmith needs a terminal of at least 80 x 25. This one is " + have + ".");
    }
    const int height = static_cast<int>(lines.size());
    // Positions are 1-based and the division rounds down. At 79 x 25 the 69-character text fits on
    // one line, giving row (25 - 1) / 2 + 1 = 13 and column (79 - 69) / 2 + 1 = 6.
    EXPECT_EQ(lines.front().row, (c.rows - height) / 2 + 1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const NoticeLine& line = lines[i];
      const int width = static_cast<int>(line.text.size());
      EXPECT_LE(width, c.cols) << line.text;
      EXPECT_EQ(line.col, (c.cols - width) / 2 + 1) << line.text;
      EXPECT_EQ(line.row, lines.front().row + static_cast<int>(i));
    }
  }
}

// The full wording wraps greedily: no line could have taken the next line's
// first word (a size counts as one word).
TEST(LayoutSizeNotice, WrapsGreedily) {
  const std::vector<NoticeLine> lines = LayoutSizeNotice(24, 10);
  // The second line is 20 wide, so a bare "80" would still fit in 24 columns; keeping "80 x 25."
  // whole pushes it down.
  const std::vector<std::string> expected = {"Glyphsmith needs a", "terminal of at least",
                                             "80 x 25. This one is", "24 x 10."};
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(lines[i].text, expected[i]);
}

TEST(LayoutSizeNotice, TooSmallForAnyWordingIsSplitAndCut) {
  // Four columns cannot hold "80x25", so it is split, and the space after "/" is dropped at the
  // break.
  const std::vector<NoticeLine> narrow = LayoutSizeNotice(4, 30);
  ASSERT_EQ(narrow.size(), 3u);
  EXPECT_EQ(narrow[0].text, "80x2");
  EXPECT_EQ(narrow[1].text, "5 /");
  EXPECT_EQ(narrow[2].text, "4x30");

  // With a single row, only the first piece survives.
  const std::vector<NoticeLine> flat = LayoutSizeNotice(4, 1);
  ASSERT_EQ(flat.size(), 1u);
  EXPECT_EQ(flat[0].text, "80x2");

  EXPECT_TRUE(LayoutSizeNotice(0, 10).empty());
}

TEST(SizeNoticeBytes, ClearsThenAddressesEveryLine) {
  const std::string bytes = SizeNoticeBytes(40, 10, "\x1b[?25l");
  // Attributes are reset before the screen is cleared, since many terminals erase with the current
  // background colour. The caller's bytes go between the two.
  std::string expected = "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
  for (const NoticeLine& line : LayoutSizeNotice(40, 10)) {
    expected +=
        "\x1b[" + std::to_string(line.row) + ";" + std::to_string(line.col) + "H" + line.text;
  }
  EXPECT_EQ(bytes, expected);
  // Two lines in 10 rows start at row 5; widths 39 and 29 in 40 columns give columns 1 and 6.
  EXPECT_NE(bytes.find("\x1b[5;1HGlyphsmith needs a terminal of at least\x1b[6;6H80 x 25."),
            std::string::npos);
}

}  // namespace
}  // namespace glyphsmith::terminal
