#include "art/terminal_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "art/picture_fixture.h"

namespace glyphsmith::art {
namespace {

std::string Blanks(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

TEST(TerminalTextTest, GlyphsColoursAndResets) {
  const PictureCells cells = PictureWith({
      {1, 1, 'A', 0x1C},   // bright red on blue
      {1, 2, 'B', 0x1C},   // same attribute: no new SGR
      {1, 3, 0x01, 0xE2},  // blinking green on brown, the smiley
      {2, 1, 0x00, 0x07},  // code 0 is a blank
      {2, 2, 0x7F, 0x07},  // the house
      {2, 3, 0xB0, 0x07},  // light shade
      {24, 80, 0xDB, 0x70},
  });
  const std::string text = TerminalText(ArtFromPicture(cells), TextColours::kSgr);

  // Rows end at their last cell that is not a blank on colour 0.
  const std::string row1 = "\x1b[0;91;44mAB\x1b[0;5;32;43m\u263A\x1b[0m\n";
  const std::string row2 = "\x1b[0;37;40m \u2302\u2591\x1b[0m\n";
  const std::string row24 = "\x1b[0;37;40m" + Blanks(79) + "\x1b[0;30;47m\u2588\x1b[0m\n";
  std::string expected = row1 + row2;
  for (int row = 3; row < 24; ++row)
    expected += "\n";
  expected += row24;
  EXPECT_EQ(text, expected);
}

TEST(TerminalTextTest, TrailingBlanksOnColourZeroAreLeftOff) {
  struct Case {
    std::vector<Placed> row1;
    std::string shown;
  };
  for (const Case& c : std::vector<Case>{
           {{{1, 3, 'x', 0x07}, {1, 4, ' ', 0x07}, {1, 5, 0, 0x8F}}, "  x"},
           {{{1, 3, 'x', 0x07}, {1, 4, ' ', 0x10}}, "  x "},  // a blank on blue shows
           {{{1, 2, 0xFF, 0x07}}, " \u00A0"},                 // 255 is not a blank
           {{{1, 80, ' ', 0x17}}, Blanks(80)},
       }) {
    PictureCells cells = BlankPicture();
    for (const Placed& p : c.row1)
      cells[CellOffset(p.row, p.col)] = {p.ch, p.attr};
    const std::string text = TerminalText(ArtFromPicture(cells), TextColours::kNone);
    EXPECT_EQ(text.substr(0, text.find('\n')), c.shown) << c.shown;
  }
}

TEST(TerminalTextTest, PlainTextHasNoEscapes) {
  const PictureCells cells = PictureWith({{1, 1, 0x03, 0x9C}, {1, 80, 'z', 0x70}});
  const std::string text = TerminalText(ArtFromPicture(cells), TextColours::kNone);
  std::string expected = "\u2665" + Blanks(78) + "z\n";
  for (int row = 2; row <= 24; ++row)
    expected += "\n";
  EXPECT_EQ(text, expected);
}

}  // namespace
}  // namespace glyphsmith::art
