/*
 * Draws small pictures with RenderPng and checks the image that comes out. The size test reads
 * only the PNG header, while the other two decode the whole file with DecodePng and compare
 * pixels. Cells are addressed by row and column from 1, as in the picture fixture, and PixelsIn
 * turns them into pixel positions from 0.
 */
#include "convert/png_renderer.h"

#include <gtest/gtest.h>

#include "art/picture_fixture.h"
#include "convert/convert_failure.h"
#include "convert/png_pixels.h"

namespace glyphsmith::convert {

using namespace art;
namespace {

constexpr std::uint32_t kBlue = 0x0000AA;
constexpr std::uint32_t kGrey = 0xAAAAAA;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kYellow = 0xFFFF55;

// How many pixels of the 8 x 16 cell at (row, col) have the colour.
int PixelsIn(const DecodedPng& png, int row, int col, std::uint32_t colour,
             std::uint32_t cellWidth) {
  int count = 0;
  for (std::uint32_t y = 0; y < 16; ++y) {
    for (std::uint32_t x = 0; x < cellWidth; ++x) {
      // At 8 pixels a cell, column 2 covers x 8 to 15; a row or column of 0 would wrap to a huge
      // unsigned position.
      const auto px = static_cast<std::uint32_t>(col - 1) * cellWidth + x;
      const auto py = static_cast<std::uint32_t>(row - 1) * 16 + y;
      if (png.At(px, py) == colour) ++count;
    }
  }
  return count;
}

TEST(PngRendererTest, ImageSizes) {
  struct Case {
    PngOptions options;
    PngSize size;
  };
  const PictureCells cells = BlankPicture();
  // 80 columns by 24 rows of 16 lines: nine-dot cells at scale 8 give 80 * 9 * 8 = 5760 by 24 * 16
  // * 8 = 3072.
  for (const Case& c : std::initializer_list<Case>{
           {{1, false}, {640, 384}},
           {{1, true}, {720, 384}},
           {{2, false}, {1280, 768}},
           {{8, true}, {5760, 3072}},
       }) {
    EXPECT_EQ(PngHeaderSize(RenderPng(ArtFromPicture(cells), c.options)), c.size)
        << "scale " << c.options.scale << (c.options.nineDotCells ? ", 9px" : "");
  }
  EXPECT_THROW(RenderPng(ArtFromPicture(cells), {0, false}), ConvertFailure);
  EXPECT_THROW(RenderPng(ArtFromPicture(cells), {9, false}), ConvertFailure);
}

TEST(PngRendererTest, CellsColoursAndControlGlyphs) {
  const PictureCells cells = PictureWith({
      {1, 1, 0xDB, 0x1E},  // full block, yellow on blue
      {1, 2, ' ', 0x9C},   // blinking: drawn steady on blue
      {1, 3, ' ', 0x80},   // blinking on black stays black
      {1, 4, 0x01, 0x07},  // control-code glyphs are drawn
      {1, 5, 0x0D, 0x07},
      {1, 6, 0x00, 0x07},  // code 0 is blank
  });
  const DecodedPng png = DecodePng(RenderPng(ArtFromPicture(cells), {}));
  // A failed decode has width 0, so the test ends here before any pixel is read.
  ASSERT_EQ(png.width, 640u);
  EXPECT_EQ(PixelsIn(png, 1, 1, kYellow, 8), 8 * 16);
  EXPECT_EQ(PixelsIn(png, 1, 2, kBlue, 8), 8 * 16);
  EXPECT_EQ(PixelsIn(png, 1, 3, kBlack, 8), 8 * 16);
  EXPECT_GT(PixelsIn(png, 1, 4, kGrey, 8), 10);
  EXPECT_GT(PixelsIn(png, 1, 5, kGrey, 8), 10);
  EXPECT_EQ(PixelsIn(png, 1, 6, kBlack, 8), 8 * 16);
  EXPECT_EQ(PixelsIn(png, 2, 1, kBlack, 8), 8 * 16);
}

// The ninth column repeats the eighth for the line-drawing glyphs only, and
// scaling repeats every pixel.
TEST(PngRendererTest, NineDotCellsAndScale) {
  const PictureCells cells =
      PictureWith({{1, 1, 0xC4, 0x07}, {1, 2, 'H', 0x07}, {2, 3, 'g', 0x4A}});
  const DecodedPng nine = DecodePng(RenderPng(ArtFromPicture(cells), {1, true}));
  ASSERT_EQ(nine.width, 720u);
  int lineRows = 0;
  for (std::uint32_t y = 0; y < 16; ++y) {
    // Cell (1,1) covers x 0 to 8, so 7 and 8 are its eighth and ninth columns.
    EXPECT_EQ(nine.At(8, y), nine.At(7, y)) << y;
    if (nine.At(8, y) == kGrey) ++lineRows;
    EXPECT_EQ(nine.At(9 + 8, y), kBlack) << y;
  }
  // Without a grey row, a blank cell would pass the comparison above.
  EXPECT_GT(lineRows, 0);

  const DecodedPng base = DecodePng(RenderPng(ArtFromPicture(cells), {}));
  const DecodedPng scaled = DecodePng(RenderPng(ArtFromPicture(cells), {3, false}));
  ASSERT_EQ(scaled.width, 3 * base.width);
  ASSERT_EQ(scaled.height, 3 * base.height);
  std::uint32_t mismatches = 0;
  for (std::uint32_t y = 0; y < scaled.height; ++y) {
    for (std::uint32_t x = 0; x < scaled.width; ++x) {
      // Integer division maps each 3 x 3 block to one pixel: x 3, 4 and 5 all give 1. Mismatches
      // are counted so that a failure is reported once, not for each pixel.
      if (scaled.At(x, y) != base.At(x / 3, y / 3)) ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0u);
}

}  // namespace
}  // namespace glyphsmith::convert
