/*
 * Checks how colour codes become screen attributes and how the three text layers of a picture,
 * glyphs, foregrounds and backgrounds, become 1920 cells and back. A layer holds a colour as its
 * code plus 100, so "e" is 1. The last test pins the saved file byte for byte.
 */
#include "art/picture_cells.h"

#include <gtest/gtest.h>

#include <string>

#include "art/picture_fixture.h"
#include "art/picture_lines.h"
#include "files/picture_file.h"

namespace glyphsmith::art {
namespace {

TEST(PictureCellsTest, ColoursShowAsTheScreenTakesThem) {
  struct Case {
    int foreground;
    int background;
    std::uint8_t attr;
  };
  // The foreground is taken modulo 16, and a code of 16 or more sets the blink bit: 155 gives 11
  // and blink, 0x8B. The background is taken modulo 8. Negative codes wrap upwards, so -100
  // becomes 12.
  for (const Case& c : std::initializer_list<Case>{
           {7, 0, 0x07},
           {15, 7, 0x7F},
           {16, 0, 0x80},  // blinking black
           {31, 4, 0xCF},  // blinking white on red
           {32, 0, 0x80},  // past the format: 32 % 16 = 0, still blinking
           {40, 0, 0x88},
           {155, 0, 0x8B},  // the largest a layer byte can give
           {-1, 0, 0x0F},   // negative codes wrap to the top, steady
           {-100, 0, 0x0C},
           {7, 8, 0x07},  // a background past 7 loses its intensity
           {7, 15, 0x77},
           {7, -1, 0x77},
           {7, 155, 0x37},
       }) {
    EXPECT_EQ(console::AttributeFor(c.foreground, c.background), c.attr)
        << c.foreground << " on " << c.background;
  }
}

TEST(PictureCellsTest, ShortLayersLeaveTheirCellsBlankIn7On0) {
  PictureLayers canvas;
  canvas.glyphs = "AB";
  // The "a" in "extra" would be -3, yet no foreground is counted as out of range below: bytes past
  // the 1920th add to the length alone.
  canvas.foreCodes = std::string(1920, 'e') + "extra";  // 1, then bytes past the end
  canvas.backCodes = "f" + std::string(1, static_cast<char>(100 - 3)) + "\xff";  // 2, -3, 155
  LayerDefects defects;
  const PictureCells cells = CellsFromLayers(canvas, &defects);

  PictureCells expected = BlankPicture();
  for (console::Cell& cell : expected)
    cell.attr = 0x01;  // foreground 1 on the missing 0
  expected[0] = {'A', 0x21};
  expected[1] = {'B', 0x51};  // -3 wraps to 5
  expected[2] = {' ', 0x31};  // 155 % 8 = 3
  EXPECT_EQ(Differences(cells, expected), "");

  EXPECT_EQ(defects.lengths, (std::array<std::size_t, 3>{2, 1925, 3}));
  EXPECT_EQ(defects.foregroundsOutOfRange, 0u);
  EXPECT_EQ(defects.backgroundsOutOfRange, 2u);
  // An index from 0: the second cell, whose background is -3.
  EXPECT_EQ(defects.firstOutOfRange, 1u);
}

TEST(PictureCellsTest, EveryCellSurvivesTheEditorsLayers) {
  PictureCells cells = BlankPicture();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // The attribute runs through all 256 values, so each blinking and steady colour pair makes the
    // trip, as do glyphs such as 0, 10, 13 and 26.
    cells[i] = {static_cast<std::uint8_t>(255 - i % 256), static_cast<std::uint8_t>(i % 256)};
  }
  LayerDefects defects;
  EXPECT_EQ(Differences(CellsFromLayers(LayersFromCells(cells), &defects), cells), "");
  EXPECT_EQ(defects.foregroundsOutOfRange + defects.backgroundsOutOfRange, 0u);
}

TEST(PictureCellsTest, PictureFileIsTheEditorsSavedShape) {
  // Blinking bright red (28) on blue (1), then white on black.
  const PictureCells cells = PictureWith({{1, 1, 'A', 0x9C}, {24, 80, 0, 0x07}});
  const std::string file = PictureFileBytes(LayersFromCells(cells));

  // The zero glyph of the last cell must be written as a byte; dropped, it would shift both later
  // layers.
  const std::string glyphs = "A" + std::string(1918, ' ') + std::string(1, '\0');
  // 0x80 is 128, or 100 + 28: blink adds 16 to colour 12. "k" is 7, and "d" below is 0.
  const std::string fore = "\x80" + std::string(1919, 'k');
  const std::string back = "e" + std::string(1919, 'd');
  EXPECT_EQ(file, glyphs + "\r\n" + fore + "\r\n" + back + "\r\n");
  EXPECT_TRUE(IsSavedPictureShape(file));
}

}  // namespace
}  // namespace glyphsmith::art
