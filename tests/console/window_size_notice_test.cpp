/*
 * Checks three things: whether a terminal is big enough for the picture, how the notice is wrapped
 * and centred when it is not, and which bytes draw it. The layout tests work out rows and columns
 * from the returned line texts, while the byte test takes its lines from LayoutSizeNotice and adds
 * one literal excerpt as an independent check.
 */
#include "console/window_size_notice.h"

#include <gtest/gtest.h>

#include <string>

namespace glyphsmith::console {
namespace {

TEST(FitsPicture, NeedsBothDimensionsUnlessUnknown) {
  struct Case {
    int cols, rows;
    bool fits;
  };
  // A 0 counts as unknown and passes, but the other dimension is still judged: 0 x 20 fails
  // because 20 is below 25.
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

TEST(LayoutSizeNotice, WrapsCentresAndNamesBothSizes) {
  struct Case {
    int cols, rows;
  };
  // Each width holds the longest word, the 10 letters of Glyphsmith, so no word is split and
  // Joined can restore the sentence with single spaces.
  for (const Case& c : {Case{79, 25}, Case{60, 20}, Case{24, 10}, Case{16, 24}}) {
    SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.rows));
    const std::vector<NoticeLine> lines = LayoutSizeNotice(c.cols, c.rows);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(Joined(lines), "Glyphsmith needs a terminal of at least 80 x 25. This one is " +
                                 std::to_string(c.cols) + " x " + std::to_string(c.rows) + ".");
    const int height = static_cast<int>(lines.size());
    EXPECT_EQ(lines.front().row, (c.rows - height) / 2 + 1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const NoticeLine& line = lines[i];
      const int width = static_cast<int>(line.text.size());
      EXPECT_LE(width, c.cols) << line.text;
      // Integer division leaves the odd column on the right: a 23-character line in 24 columns
      // starts at column 1.
      EXPECT_EQ(line.col, (c.cols - width) / 2 + 1) << line.text;
      EXPECT_EQ(line.row, lines.front().row + static_cast<int>(i));
      // Greedy wrapping: the next line's first word would not have fitted.
      if (i + 1 < lines.size()) {
        const std::string& next = lines[i + 1].text;
        EXPECT_GT(width + 1 +
                      static_cast<int>(next.find(' ') == std::string::npos ? next.size()
                                                                           : next.find(' ')),
                  c.cols)
            << line.text << " | " << next;
      }
    }
  }
}

TEST(LayoutSizeNotice, TinyTerminalsSplitWordsAndCutLines) {
  const std::vector<NoticeLine> narrow = LayoutSizeNotice(4, 30);
  ASSERT_GE(narrow.size(), 3u);
  EXPECT_EQ(narrow[0].text, "Glyp");
  EXPECT_EQ(narrow[1].text, "hsmi");
  EXPECT_EQ(narrow[2].text, "th");
  EXPECT_EQ(narrow[2].col, 2);

  // At 30 columns the text wraps to three lines, of which 2 rows hold the first two; the last is
  // dropped.
  const std::vector<NoticeLine> flat = LayoutSizeNotice(30, 2);
  ASSERT_EQ(flat.size(), 2u);
  EXPECT_EQ(flat[0].row, 1);
  EXPECT_EQ(flat[0].text, "Glyphsmith needs a terminal of");
  EXPECT_EQ(flat[1].row, 2);

  EXPECT_TRUE(LayoutSizeNotice(0, 10).empty());
}

TEST(SizeNoticeBytes, ClearsThenAddressesEveryLine) {
  const std::string bytes = SizeNoticeBytes(40, 10, "\x1b[?25l");
  // The reset comes before the clear because many terminals erase with the current background
  // colour.
  std::string expected = "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
  for (const NoticeLine& line : LayoutSizeNotice(40, 10)) {
    expected +=
        "\x1b[" + std::to_string(line.row) + ";" + std::to_string(line.col) + "H" + line.text;
  }
  EXPECT_EQ(bytes, expected);
  EXPECT_NE(bytes.find("\x1b[5;1HGlyphsmith needs a terminal of at least\x1b[6;6H80 x 25."),
            std::string::npos);
}

}  // namespace
}  // namespace glyphsmith::console
