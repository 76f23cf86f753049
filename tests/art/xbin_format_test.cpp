#include "art/xbin_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "art/format_error.h"
#include "art/picture_fixture.h"
#include "art/sauce_fixture.h"
#include "convert/png_pixels.h"
#include "convert/png_renderer.h"

namespace glyphsmith::art {

using namespace convert;
namespace {

using namespace std::string_literals;

std::string Header(std::uint16_t width, std::uint16_t height, std::uint8_t fontHeight,
                   std::uint8_t flags) {
  return "XBIN\x1a"s + LittleEndian(width, 2) + LittleEndian(height, 2) +
         static_cast<char>(fontHeight) + static_cast<char>(flags);
}

std::string ErrorOf(std::string_view file) {
  try {
    ReadXBin(file);
  } catch (const FormatError& error) {
    return error.what();
  }
  return "(read without an error)";
}

// A picture that uses every glyph and every attribute without blink.
PictureCells EveryGlyphAndColour() {
  PictureCells cells = BlankPicture();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    cells[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>((i * 5 / 3) % 128)};
  }
  return cells;
}

TEST(XBinFormatTest, WritesHeaderCellsAndRecord) {
  const PictureCells cells = PictureWith({{2, 1, 0xDB, 0x94}, {24, 80, 'z', 0x70}});
  const std::string xbin = WriteXBin(cells, {"Cat", "me", "Club", "20240229"});

  std::string expected = "\x58\x42\x49\x4e\x1a\x50\x00\x18\x00\x10\x00"s;
  for (const console::Cell& cell : cells) {
    expected += static_cast<char>(cell.ch);
    expected += static_cast<char>(cell.attr);
  }
  ASSERT_EQ(expected.size(), 3851u);
  EXPECT_EQ(xbin.substr(11 + 160, 2), "\xdb\x94");
  expected += SauceTail({.title = "Cat",
                         .author = "me",
                         .group = "Club",
                         .fileSize = 3851,
                         .dataType = 6,
                         .fileType = 0,
                         .tInfo1 = 80,
                         .tInfo2 = 24});
  EXPECT_TRUE(xbin == expected);

  const XBinArt back = ReadXBin(xbin);
  EXPECT_EQ(Differences(back.art.cells, cells), "");
  EXPECT_EQ(XBinWarnings(back), std::vector<std::string>{});
  const PictureCells every = EveryGlyphAndColour();
  EXPECT_EQ(Differences(ReadXBin(WriteXBin(every, {})).art.cells, every), "");
}

// The scene's own renderer draws the written file as to-png draws the picture.
TEST(XBinFormatTest, ReferenceRendererDrawsThePicture) {
  const PictureCells cells = EveryGlyphAndColour();
  const DecodedPng reference = DecodePng(RenderXBinWithAnsilove(WriteXBin(cells, {})));
  const DecodedPng ours = DecodePng(RenderPng(cells, {}));
  ASSERT_EQ(reference.width, 640u);
  ASSERT_EQ(reference.height, 384u);
  EXPECT_TRUE(reference.rgb == ours.rgb);
}

TEST(XBinFormatTest, CompressedRunsOfEveryKind) {
  const std::string file = Header(5, 2, 16, kXBinCompressed) +
                           "\x42x\x1e\x2f\x3c"s +  // one character, three attributes
                           "\x01"
                           "a\x07"
                           "b\x70"s +        // two pairs
                           "\x81\x4ehi"s +   // one attribute, two characters
                           "\xc2\xdb\x0c"s;  // one pair for three cells
  const XBinArt xbin = ReadXBin(file);
  const PictureCells expected = PictureWith({
      {1, 1, 'x', 0x1E},
      {1, 2, 'x', 0x2F},
      {1, 3, 'x', 0x3C},
      {1, 4, 'a', 0x07},
      {1, 5, 'b', 0x70},
      {2, 1, 'h', 0x4E},
      {2, 2, 'i', 0x4E},
      {2, 3, 0xDB, 0x0C},
      {2, 4, 0xDB, 0x0C},
      {2, 5, 0xDB, 0x0C},
  });
  EXPECT_EQ(Differences(xbin.art.cells, expected), "");
  EXPECT_EQ(XBinWarnings(xbin), (std::vector<std::string>{
                                    "the art is 5 columns wide: columns 6-80 left blank",
                                    "the art has 2 rows: rows 3-24 left blank",
                                }));
}

// A full-size compressed file with runs of all four kinds and lengths up to
// 64, drawn by the reference renderer and from the cells this reader finds.
TEST(XBinFormatTest, CompressedFileMatchesTheReferenceRenderer) {
  std::string file = Header(80, 24, 16, kXBinCompressed);
  for (int row = 0; row < 24; ++row) {
    const auto attr = [&](int i) { return static_cast<char>((row * 11 + i * 3) % 128); };
    const auto glyph = [&](int i) { return static_cast<char>(row * 37 + i); };
    file += '\x09';  // 10 pairs
    for (int i = 0; i < 10; ++i)
      file += std::string{glyph(i), attr(i)};
    file += static_cast<char>(0x40 | 2);  // one character, 3 attributes
    file += glyph(50);
    for (int i = 0; i < 3; ++i)
      file += attr(i + 20);
    file += static_cast<char>(0x80 | 2);  // one attribute, 3 characters
    file += attr(60);
    for (int i = 0; i < 3; ++i)
      file += glyph(i + 100);
    file += static_cast<char>(0xC0 | 63);  // one pair for 64 cells: 80 in the row
    file += std::string{glyph(200), attr(70)};
  }
  const XBinArt xbin = ReadXBin(file + SauceTail({.dataType = 6, .tInfo1 = 80, .tInfo2 = 24}));
  EXPECT_EQ(XBinWarnings(xbin), std::vector<std::string>{});
  // Row 3: a pair at 1, one character from 11, one attribute from 14, one pair from 17.
  for (const Placed& p : {Placed{3, 1, 74, 22}, Placed{3, 11, 124, 82}, Placed{3, 13, 124, 88},
                          Placed{3, 14, 174, 74}, Placed{3, 17, 18, 104}, Placed{3, 80, 18, 104}}) {
    EXPECT_EQ(xbin.art.cells[CellOffset(p.row, p.col)], (console::Cell{p.ch, p.attr}))
        << p.row << "," << p.col;
  }
  const DecodedPng reference = DecodePng(RenderXBinWithAnsilove(file));
  const DecodedPng ours = DecodePng(RenderPng(xbin.art.cells, {}));
  ASSERT_EQ(reference.width, 640u);
  ASSERT_EQ(reference.height, 384u);
  EXPECT_TRUE(reference.rgb == ours.rgb);
}

// Every combination of the five flags: palette and font are passed over (and
// said to be), compression changes only how the cells are stored, and the
// modes change what the attributes mean.
TEST(XBinFormatTest, EveryCombinationOfFlags) {
  // 3 x 2 cells, bit 7 and bit 3 set in some attributes.
  const std::vector<std::pair<char, char>> pairs = {{'A', '\x9c'}, {'B', '\x0f'}, {'C', '\x1a'},
                                                    {'D', '\x07'}, {'E', '\xf8'}, {'F', '\x70'}};
  struct Mode {
    std::uint8_t flags;
    std::vector<std::uint8_t> attrs;  // as the picture holds them
    std::vector<std::string> warnings;
  };
  const std::string secondSet =
      "512-character mode: attribute bit 3 chooses between two sets of 256 characters, which a "
      "picture cannot hold; it is dropped, so foregrounds are 0-7 and 4 cells of the second set "
      "show the first set's glyph";
  const std::string darkened =
      "2 cells on a bright background shown on its dark form (a picture has backgrounds 0-7)";
  const std::vector<std::string> size = {"the art is 3 columns wide: columns 4-80 left blank",
                                         "the art has 2 rows: rows 3-24 left blank"};
  const auto with = [&](std::vector<std::string> before, std::vector<std::string> after) {
    before.insert(before.end(), size.begin(), size.end());
    before.insert(before.end(), after.begin(), after.end());
    return before;
  };
  for (const Mode& mode : std::vector<Mode>{
           {0, {0x9C, 0x0F, 0x1A, 0x07, 0xF8, 0x70}, with({}, {})},
           {kXBinNonBlink, {0x1C, 0x0F, 0x1A, 0x07, 0x78, 0x70}, with({}, {darkened})},
           {kXBin512Characters, {0x94, 0x07, 0x12, 0x07, 0xF0, 0x70}, with({secondSet}, {})},
           {kXBinNonBlink | kXBin512Characters,
            {0x14, 0x07, 0x12, 0x07, 0x70, 0x70},
            with({secondSet}, {darkened})},
       }) {
    for (int extra = 0; extra < 8; ++extra) {
      const bool palette = (extra & 1) != 0;
      const bool font = (extra & 2) != 0;
      const bool compressed = (extra & 4) != 0;
      const auto flags = static_cast<std::uint8_t>(mode.flags | extra);
      // Palette and font bytes that would read as cells if they were not skipped.
      std::string file = Header(3, 2, 8, flags);
      if (palette) file += std::string(48, '\x3f');
      if (font)
        file += std::string((mode.flags & kXBin512Characters) != 0 ? 8 * 512 : 8 * 256, '\xff');
      for (std::size_t row = 0; row < 2; ++row) {
        if (compressed) file += '\x02';  // three pairs
        for (std::size_t col = 0; col < 3; ++col) {
          file += std::string{pairs[row * 3 + col].first, pairs[row * 3 + col].second};
        }
      }
      const std::string what = "flags " + std::to_string(flags);
      const XBinArt xbin = ReadXBin(file);
      for (std::size_t i = 0; i < pairs.size(); ++i) {
        const console::Cell cell =
            xbin.art.cells[CellOffset(static_cast<int>(i / 3 + 1), static_cast<int>(i % 3 + 1))];
        EXPECT_EQ(cell, (console::Cell{static_cast<std::uint8_t>(pairs[i].first), mode.attrs[i]}))
            << what << " cell " << i;
      }
      std::vector<std::string> warnings;
      if (palette) {
        warnings.push_back("the file's own palette is ignored: a picture has the PC's 16 colours");
      }
      if (font) {
        warnings.push_back("the file's own font (" +
                           std::string((mode.flags & kXBin512Characters) != 0 ? "512" : "256") +
                           " characters of 8 x 8) is ignored: a picture is drawn in code page 437");
      }
      warnings.insert(warnings.end(), mode.warnings.begin(), mode.warnings.end());
      EXPECT_EQ(XBinWarnings(xbin), warnings) << what;
    }
  }
}

// Larger art is cut to its top-left 80 x 24 cells, compressed or not.
TEST(XBinFormatTest, LargerArtIsCut) {
  for (const bool compressed : {false, true}) {
    std::string file = Header(100, 30, 16, compressed ? kXBinCompressed : 0);
    for (int row = 0; row < 30; ++row) {
      for (int run = 0; run < (compressed ? 2 : 1); ++run) {
        if (compressed) file += static_cast<char>(0xC0 | 49);  // 50 cells of one pair
        for (int col = 0; col < (compressed ? 1 : 100); ++col) {
          const int at = compressed ? run * 50 : col;
          file +=
              std::string{static_cast<char>('a' + row % 26), static_cast<char>(at < 50 ? 1 : 2)};
        }
      }
    }
    const XBinArt xbin = ReadXBin(file);
    const std::string what = compressed ? "compressed" : "pairs";
    EXPECT_EQ(xbin.art.cells[CellOffset(24, 50)], (console::Cell{'x', 1})) << what;
    EXPECT_EQ(xbin.art.cells[CellOffset(24, 80)], (console::Cell{'x', 2})) << what;
    EXPECT_EQ(XBinWarnings(xbin), (std::vector<std::string>{
                                      "the art is 100 columns wide: columns 81-100 cut",
                                      "the art has 30 rows: rows 25-30 cut",
                                  }))
        << what;
  }
}

TEST(XBinFormatTest, FilesThatCannotBeReadNameTheOffset) {
  const std::string twoRows = Header(2, 2, 16, kXBinCompressed) + "\xc1x\x07"s;
  struct Case {
    std::string file;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {"", "the file ends inside its XBin header, at offset 0"},
           {"XBIN\x1a\x50"s, "the file ends inside its XBin header, at offset 6"},
           {"GIF89a" + std::string(20, '\0'),
            "not an XBin file: it does not start with \"XBIN\" and byte 26"},
           {Header(80, 24, 16, kXBinPalette) + std::string(20, '\0'),
            "the file ends inside its palette, at offset 31"},
           {Header(80, 24, 16, kXBinFont | kXBin512Characters) + std::string(16 * 256, '\0'),
            "the file ends inside its font, at offset 4107"},
           {Header(80, 24, 16, 0) + std::string(3839, '\0'),
            "the cells end early, at offset 3850: 23 of 24 rows are whole"},
           {Header(65535, 65535, 16, 0) + std::string(10, '\0'),
            "the cells end early, at offset 21: 0 of 65535 rows are whole"},
           {Header(5, 1, 16, kXBinCompressed) + "\x45x" + std::string(6, '\x07'),
            "the run at offset 11 of 6 cells from column 1 crosses the end of row 1 (5 columns)"},
           {Header(5, 1, 16, kXBinCompressed) + "\x02" + std::string(6, 'p') + "\xc2q\x07",
            "the run at offset 18 of 3 cells from column 4 crosses the end of row 1 (5 columns)"},
           {Header(5, 1, 16, kXBinCompressed) + "\x04" + std::string(6, 'p'),
            "the file ends at offset 18, inside the run that starts at offset 11"},
           {twoRows, "the cells end early, at offset 14: row 2 of 2 is not complete"},
           // The record after the cells is never taken for the missing row.
           {twoRows + SauceTail({.dataType = 6}),
            "the cells end early, at offset 14: row 2 of 2 is not complete"},
       }) {
    EXPECT_EQ(ErrorOf(c.file), c.error) << c.file.size() << " bytes";
  }
}

}  // namespace
}  // namespace glyphsmith::art
