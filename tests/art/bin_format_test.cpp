#include "art/bin_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "art/picture_fixture.h"
#include "art/sauce_fixture.h"
#include "editor/canvas.h"

namespace glyphsmith::art {
namespace {

using namespace std::string_literals;

const SauceCredits kCredits{"Cat", "me", "", "20240229"};

// Pairs for `rows` rows of `width` cells, cell (r, c) 0-based holding the
// glyph 'A' + r and attribute c % 256, so every cell names its place.
std::string Rows(std::size_t width, std::size_t rows) {
  std::string data;
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < width; ++c) {
      data += static_cast<char>('A' + r);
      data += static_cast<char>(c % 256);
    }
  }
  return data;
}

// The picture file's colour codes go through the attribute rule: cell (2,1)
// holding 219 in foreground 20 (blinking 4) on background 1 is 0xDB 0x94.
TEST(BinFormatTest, WritesThePairsThenTheRecord) {
  PictureLayers canvas = LayersFromCells(BlankPicture());
  canvas.glyphs[80] = '\xdb';
  canvas.foreCodes[80] = static_cast<char>(kPictureColourBase + 20);
  canvas.backCodes[80] = static_cast<char>(kPictureColourBase + 1);

  const std::string bin = WriteBin(CellsFromLayers(canvas), kCredits);

  std::string expected;
  for (int i = 0; i < 1920; ++i)
    expected += i == 80 ? "\xdb\x94"s : " \x07"s;
  expected += SauceTail({.title = "Cat",
                         .author = "me",
                         .fileSize = 3840,
                         .dataType = 5,
                         .fileType = 40,
                         .font = "IBM VGA"});
  ASSERT_EQ(bin.size(), 3969u);
  EXPECT_EQ(bin.substr(160, 2), "\xdb\x94");
  EXPECT_TRUE(bin == expected);
}

TEST(BinFormatTest, WhatIsWrittenReadsBack) {
  PictureCells cells = BlankPicture();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // Every glyph, 26 among them, and every attribute, blink too.
    cells[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 7 / 3)};
  }
  const BinArt bin = ReadBin(WriteBin(cells, kCredits));
  EXPECT_EQ(Differences(bin.art.cells, cells), "");
  EXPECT_TRUE(bin.hasSauce);
  EXPECT_EQ(BinArtWarnings(bin), std::vector<std::string>{});
}

TEST(BinFormatTest, SizesColoursAndRecords) {
  struct Case {
    std::string name;
    std::string file;
    std::size_t width;
    std::size_t height;
    std::vector<Placed> cells;  // some cells of the picture read
    std::vector<std::string> warnings;
  };
  std::string withEof = Rows(80, 2) + "\x1a\x07" + "xyz";  // a 26 inside, no record: all cells
  std::string wide = Rows(160, 2);
  wide[2 * 160] = '\x1a';  // a 26 as the glyph of (2,1) ends nothing
  for (const Case& c : std::vector<Case>{
           {"no record", Rows(80, 24), 80, 24, {{1, 1, 'A', 0}, {24, 80, 'A' + 23, 79}}, {}},
           {"no record, short and ragged",
            withEof,
            80,
            2,
            {{2, 80, 'B', 79}, {3, 1, ' ', 7}},
            {"the art has 2 rows: rows 3-24 left blank",
             "the last 5 bytes do not fill a row and are not shown"}},
           {"160 columns from FileType 80, a comment block",
            wide + SauceTail({.dataType = 5, .fileType = 80, .comments = {"one", "two"}}),
            160,
            2,
            {{1, 80, 'A', 79}, {2, 1, 26, 0}, {2, 80, 'B', 79}},
            {"the art is 160 columns wide: columns 81-160 cut",
             "the art has 2 rows: rows 3-24 left blank"}},
           {"40 columns, 30 rows",
            Rows(40, 30) + SauceTail({.dataType = 5, .fileType = 20}),
            40,
            30,
            {{24, 40, 'A' + 23, 39}, {1, 41, ' ', 7}},
            {"the art is 40 columns wide: columns 41-80 left blank",
             "the art has 30 rows: rows 25-30 cut"}},
           {"FileType 0 names no width",
            Rows(80, 1) + SauceTail({.dataType = 5, .fileType = 0}),
            80,
            1,
            {{1, 2, 'A', 1}},
            {"the SAUCE record gives no width (FileType 0): read as 80 columns",
             "the art has 1 row: rows 2-24 left blank"}},
           {"a record of ANSI art gives neither width nor iCE colours",
            Rows(80, 1) + SauceTail({.dataType = 1, .fileType = 1, .tInfo1 = 160, .flags = 1}),
            80,
            1,
            {{1, 80, 'A', 79}},
            {"the art has 1 row: rows 2-24 left blank"}},
       }) {
    const BinArt bin = ReadBin(c.file);
    EXPECT_EQ(bin.art.width, c.width) << c.name;
    EXPECT_EQ(bin.art.height, c.height) << c.name;
    for (const Placed& p : c.cells) {
      EXPECT_EQ(bin.art.cells[CellOffset(p.row, p.col)], (console::Cell{p.ch, p.attr}))
          << c.name << " (" << p.row << "," << p.col << ")";
    }
    EXPECT_EQ(BinArtWarnings(bin), c.warnings) << c.name;
  }
}

// Without the flag, bit 7 is blink and stays; with it, the background is
// bright, shown dark and counted.
TEST(BinFormatTest, IceColoursDarkenTheBackground) {
  const std::string cells = Rows(80, 24).replace(0, 6, "A\x9c"s + "B\x1f"s + "C\xf0"s);
  const BinArt blink = ReadBin(cells + SauceTail({.dataType = 5, .fileType = 40}));
  EXPECT_EQ(blink.art.cells[0], (console::Cell{'A', 0x9C}));
  EXPECT_EQ(BinArtWarnings(blink), std::vector<std::string>{});

  const BinArt ice = ReadBin(cells + SauceTail({.dataType = 5, .fileType = 40, .flags = 1}));
  EXPECT_EQ(ice.art.cells[0], (console::Cell{'A', 0x1C}));
  EXPECT_EQ(ice.art.cells[1], (console::Cell{'B', 0x1F}));
  EXPECT_EQ(ice.art.cells[2], (console::Cell{'C', 0x70}));
  EXPECT_EQ(BinArtWarnings(ice),
            std::vector<std::string>{"2 cells on a bright background shown on its dark form (a "
                                     "picture has backgrounds 0-7)"});
}

}  // namespace
}  // namespace glyphsmith::art
