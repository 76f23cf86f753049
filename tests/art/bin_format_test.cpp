#include "art/bin_format.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "art/format_error.h"
#include "art/picture_fixture.h"
#include "art/sauce_fixture.h"

namespace glyphsmith::art {
namespace {

using namespace std::string_literals;

Art Credited(Art art) {
  art.credits.title = "Cat";
  art.credits.author = "me";
  art.credits.date = "20240229";
  return art;
}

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

  const std::string bin = WriteBin(Credited(ArtFromPicture(CellsFromLayers(canvas)))).bytes;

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

// Art of any size comes back cell for cell, with its iCE flag and credits;
// an odd width gains a blank column.
TEST(BinFormatTest, WhatIsWrittenReadsBack) {
  for (const auto& [width, height, ice] : std::vector<std::tuple<std::size_t, std::size_t, bool>>{
           {80, 24, false}, {80, 25, true}, {132, 200, false}, {160, 1, true}}) {
    Art art = BlankArt(width, height);
    for (std::size_t i = 0; i < art.cells.size(); ++i) {
      // Every glyph, 26 among them, and every attribute, bit 7 too.
      art.cells[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 7 / 3)};
    }
    art.iceColours = ice;
    art.credits.comments = {"first", "second"};
    const ReadArt back = ReadBin(WriteBin(Credited(art)).bytes);
    EXPECT_EQ(ArtDifferences(back.art, art), "") << width << " x " << height;
    EXPECT_EQ(back.art.iceColours, ice);
    EXPECT_EQ(back.art.credits.title, "Cat");
    EXPECT_EQ(back.art.credits.comments, art.credits.comments);
    EXPECT_TRUE(back.warnings.empty());
  }
  const WrittenArt odd = WriteBin(ArtWith(3, 1, {{1, 3, 'x', 7}}));
  EXPECT_EQ(odd.warnings, std::vector<std::string>{
                              ".bin is an even number of columns wide: column 4 is added, blank"});
  EXPECT_EQ(ArtDifferences(ReadBin(odd.bytes).art, ArtWith(4, 1, {{1, 3, 'x', 7}})), "");
  EXPECT_THROW(WriteBin(BlankArt(512, 1)), FormatError);
}

TEST(BinFormatTest, SizesColoursAndRecords) {
  struct Case {
    std::string name;
    std::string file;
    std::optional<std::size_t> widthOption;
    std::size_t width;
    std::size_t height;
    std::vector<Placed> cells;  // some cells of the art read
    std::vector<std::string> warnings;
  };
  std::string withEof = Rows(80, 2) + "\x1a\x07" + "xyz";  // a 26 inside, no record: all cells
  std::string wide = Rows(160, 2);
  wide[2 * 160] = '\x1a';  // a 26 as the glyph of (2,1) ends nothing
  for (const Case& c : std::vector<Case>{
           {"no record", Rows(80, 24), {}, 80, 24, {{1, 1, 'A', 0}, {24, 80, 'A' + 23, 79}}, {}},
           {"no record, ragged",
            withEof,
            {},
            80,
            2,
            {{2, 80, 'B', 79}},
            {"the last 5 bytes do not fill a row of 80 columns and are not shown"}},
           {"160 columns from FileType 80, a comment block",
            wide + SauceTail({.dataType = 5, .fileType = 80, .comments = {"one", "two"}}),
            {},
            160,
            2,
            {{1, 160, 'A', 159}, {2, 1, 26, 0}, {2, 80, 'B', 79}},
            {}},
           {"40 columns, 30 rows",
            Rows(40, 30) + SauceTail({.dataType = 5, .fileType = 20}),
            {},
            40,
            30,
            {{30, 40, 'A' + 29, 39}},
            {}},
           {"FileType 0 names no width",
            Rows(80, 1) + SauceTail({.dataType = 5, .fileType = 0}),
            {},
            80,
            1,
            {{1, 2, 'A', 1}},
            {"the SAUCE record gives no width (FileType 0): read as 80 columns"}},
           {"--width says it",
            Rows(80, 1) + SauceTail({.dataType = 5, .fileType = 0}),
            40,
            40,
            2,
            {{2, 1, 'A', 40}},
            {}},
           {"a record of ANSI art gives neither width nor iCE colours",
            Rows(80, 1) + SauceTail({.dataType = 1, .fileType = 1, .tInfo1 = 160, .flags = 1}),
            {},
            80,
            1,
            {{1, 80, 'A', 79}},
            {}},
       }) {
    const ReadArt read = ReadBin(c.file, c.widthOption);
    EXPECT_EQ(read.art.width, c.width) << c.name;
    EXPECT_EQ(read.art.height, c.height) << c.name;
    for (const Placed& p : c.cells) {
      EXPECT_EQ(
          read.art.At(static_cast<std::size_t>(p.row - 1), static_cast<std::size_t>(p.col - 1)),
          (console::Cell{p.ch, p.attr}))
          << c.name << " (" << p.row << "," << p.col << ")";
    }
    EXPECT_EQ(read.warnings, c.warnings) << c.name;
  }
}

// The flag says what bit 7 is: blink, or a bright background, which the art
// keeps either way.
TEST(BinFormatTest, IceColoursAreKept) {
  const std::string cells = Rows(80, 24).replace(0, 6, "A\x9c"s + "B\x1f"s + "C\xf0"s);
  const ReadArt blink = ReadBin(cells + SauceTail({.dataType = 5, .fileType = 40}));
  EXPECT_EQ(blink.art.cells[0], (console::Cell{'A', 0x9C}));
  EXPECT_FALSE(blink.art.iceColours);
  const ReadArt ice = ReadBin(cells + SauceTail({.dataType = 5, .fileType = 40, .flags = 1}));
  EXPECT_EQ(ice.art.cells[0], (console::Cell{'A', 0x9C}));
  EXPECT_TRUE(ice.art.iceColours);
  EXPECT_TRUE(ice.warnings.empty());
}

}  // namespace
}  // namespace glyphsmith::art
