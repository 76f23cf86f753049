/*
 * Checks the XBin reader and writer against files built here byte by byte, so that a mistake made
 * alike in both still shows. Header gives the bytes before the data and SauceTail the record after
 * it; between them the tests put palette, font and cells, in that order, and compare what ReadXBin
 * returns with values stated separately. Two tests also draw a file with a second renderer and
 * compare pixels. Broken files go through ErrorOf, which turns the exception into text that a
 * table can hold.
 */
#include "art/xbin_format.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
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

// Eleven bytes: five of signature, two each for width and height with the low byte first, then the
// font height and the flags. The offsets in the expected errors count from this, so the data
// starts at 11.
std::string Header(std::uint16_t width, std::uint16_t height, std::uint8_t fontHeight,
                   std::uint8_t flags) {
  return "XBIN\x1a"s + LittleEndian(width, 2) + LittleEndian(height, 2) +
         static_cast<char>(fontHeight) + static_cast<char>(flags);
}

// A file that reads without an error gives a text no case expects, so the comparison fails and
// shows what happened. An exception of another type passes through to the test framework.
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
  // The glyph wraps after 256 cells; the attribute moves by one or two a cell and wraps at 128,
  // which keeps bit 7 clear. The first lap skips some attributes and later ones fill them: 2 first
  // comes at cell 78, where 78 * 5 / 3 = 130 and 130 % 128 = 2.
  for (std::size_t i = 0; i < cells.size(); ++i) {
    cells[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>((i * 5 / 3) % 128)};
  }
  return cells;
}

Art Credited(const PictureCells& cells) {
  Art art = ArtFromPicture(cells);
  art.credits.title = "Cat";
  art.credits.author = "me";
  art.credits.group = "Club";
  art.credits.date = "20240229";
  return art;
}

TEST(XBinFormatTest, WritesHeaderCellsAndRecord) {
  const PictureCells cells = PictureWith({{2, 1, 0xDB, 0x94}, {24, 80, 'z', 0x70}});
  const std::string xbin = WriteXBin(Credited(cells)).bytes;

  // The s suffix keeps the zero bytes; a plain literal would end at the first of them. The fields
  // are width 80, height 24, font height 16 and no flags.
  std::string expected = "\x58\x42\x49\x4e\x1a\x50\x00\x18\x00\x10\x00"s;
  for (const console::Cell& cell : cells) {
    expected += static_cast<char>(cell.ch);
    expected += static_cast<char>(cell.attr);
  }
  // 11 + 80 * 24 * 2 = 3851: the size before the record is added, which is also the fileSize the
  // record must give.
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
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing thousands of binary bytes.
  EXPECT_TRUE(xbin == expected);

  const ReadArt back = ReadXBin(xbin);
  EXPECT_EQ(ArtDifferences(back.art, ArtFromPicture(cells)), "");
  EXPECT_EQ(back.art.credits.group, "Club");
  EXPECT_TRUE(back.warnings.empty());
}

// Art of any size comes back cell for cell, with its iCE colours, its own
// palette and font, and its comments.
TEST(XBinFormatTest, WhatIsWrittenReadsBack) {
  for (const auto& [width, height] :
       std::vector<std::pair<std::size_t, std::size_t>>{{80, 24}, {132, 25}, {80, 200}, {1, 1}}) {
    Art art = BlankArt(width, height);
    for (std::size_t i = 0; i < art.cells.size(); ++i)
      art.cells[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 5 / 3)};
    // Each extra is tied to one size: iCE colours to the width of 132, palette and font to the
    // height of 200. The other sizes check that art without them reads back without them.
    art.iceColours = width == 132;
    if (height == 200) {
      std::array<std::uint32_t, 16> palette{};
      // Levels the VGA's six bits hold.
      for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = static_cast<std::uint32_t>(0x040810 * i) & 0xFCFCFC;
      // Copies the top two bits of each byte into its bottom two, as a six-bit level widens to
      // eight. For i = 15 the first loop gives 0x3C78F0 and this makes it 0x3C79F3. Without it the
      // colours would not survive being stored in six bits.
      for (std::uint32_t& colour : palette)
        colour |= (colour >> 6) & 0x030303;
      art.palette = palette;
      art.font = std::string(8 * 256, '\x55');
      art.fontHeight = 8;
    }
    art.credits.comments = {"a comment"};
    const ReadArt back = ReadXBin(WriteXBin(art).bytes);
    EXPECT_EQ(ArtDifferences(back.art, art), "") << width << " x " << height;
    EXPECT_EQ(back.art.iceColours, art.iceColours);
    EXPECT_EQ(back.art.palette, art.palette);
    EXPECT_EQ(back.art.font, art.font);
    EXPECT_EQ(back.art.credits.comments, art.credits.comments);
  }
  // The header stores the width in 16 bits, so 65535 is the largest it can hold.
  EXPECT_THROW(WriteXBin(BlankArt(65536, 1)), FormatError);
}

// The scene's own renderer draws the written file as to-png draws the picture.
TEST(XBinFormatTest, ReferenceRendererDrawsThePicture) {
  // The two images are compared as decoded pixels, because two encoders may pack the same picture
  // into different bytes.
  const PictureCells cells = EveryGlyphAndColour();
  const DecodedPng reference =
      DecodePng(RenderXBinWithAnsilove(WriteXBin(ArtFromPicture(cells)).bytes));
  const DecodedPng ours = DecodePng(RenderPng(ArtFromPicture(cells), {}));
  ASSERT_EQ(reference.width, 640u);
  ASSERT_EQ(reference.height, 384u);
  EXPECT_TRUE(reference.rgb == ours.rgb);
}

TEST(XBinFormatTest, CompressedRunsOfEveryKind) {
  // The top two bits of a run's first byte give its kind and the low six its length less one, so
  // 0x42 is kind 1 with 3 cells. The runs fill the rows as 3 + 2 and 2 + 3. The literals are split
  // before a and b because a hex escape would take those letters as further digits.
  const std::string file = Header(5, 2, 16, kXBinCompressed) +
                           "\x42x\x1e\x2f\x3c"s +  // one character, three attributes
                           "\x01"
                           "a\x07"
                           "b\x70"s +        // two pairs
                           "\x81\x4ehi"s +   // one attribute, two characters
                           "\xc2\xdb\x0c"s;  // one pair for three cells
  const ReadArt xbin = ReadXBin(file);
  const Art expected = ArtWith(5, 2,
                               {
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
  EXPECT_EQ(ArtDifferences(xbin.art, expected), "");
  EXPECT_TRUE(xbin.warnings.empty());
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
    // Here the shared character comes first and the attributes follow; in the next kind the shared
    // attribute comes first.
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
  // Only this reader gets the record, which must neither be taken for cells nor cause a warning.
  const ReadArt xbin = ReadXBin(file + SauceTail({.dataType = 6, .tInfo1 = 80, .tInfo2 = 24}));
  EXPECT_TRUE(xbin.warnings.empty());
  // Row 3: a pair at 1, one character from 11, one attribute from 14, one pair from 17.
  for (const Placed& p : {Placed{3, 1, 74, 22}, Placed{3, 11, 124, 82}, Placed{3, 13, 124, 88},
                          Placed{3, 14, 174, 74}, Placed{3, 17, 18, 104}, Placed{3, 80, 18, 104}}) {
    // The expected values are the two lambdas at row = 2: glyph(200) is 74 + 200 = 274, stored as
    // 18, and attr(70) is 22 + 210 = 232, taken modulo 128 as 104.
    EXPECT_EQ(xbin.art.cells[CellOffset(p.row, p.col)], (console::Cell{p.ch, p.attr}))
        << p.row << "," << p.col;
  }
  const DecodedPng reference = DecodePng(RenderXBinWithAnsilove(file));
  const DecodedPng ours = DecodePng(RenderPng(xbin.art, {}));
  ASSERT_EQ(reference.width, 640u);
  ASSERT_EQ(reference.height, 384u);
  EXPECT_TRUE(reference.rgb == ours.rgb);
}

// Every combination of the five flags: palette and font are kept apart from
// the cells, compression changes only how the cells are stored, and the modes
// change what the attributes mean.
TEST(XBinFormatTest, EveryCombinationOfFlags) {
  // 3 x 2 cells, bit 7 and bit 3 set in some attributes.
  const std::vector<std::pair<char, char>> pairs = {{'A', '\x9c'}, {'B', '\x0f'}, {'C', '\x1a'},
                                                    {'D', '\x07'}, {'E', '\xf8'}, {'F', '\x70'}};
  struct Mode {
    std::uint8_t flags;
    std::vector<std::uint8_t> attrs;  // as the art holds them
    bool secondSet;
  };
  // The four cells are those with attributes 0x9C, 0x0F, 0x1A and 0xF8, which have bit 3 set.
  // Without that bit 0x9C becomes 0x94, as the table below holds.
  const std::string secondSet =
      "512-character mode: attribute bit 3 chooses between two sets of 256 characters, of which "
      "art here holds the first; the bit is dropped, so foregrounds are 0-7 and 4 cells of the "
      "second set show the first set's glyph";
  for (const Mode& mode : std::vector<Mode>{
           {0, {0x9C, 0x0F, 0x1A, 0x07, 0xF8, 0x70}, false},
           {kXBinNonBlink, {0x9C, 0x0F, 0x1A, 0x07, 0xF8, 0x70}, false},
           {kXBin512Characters, {0x94, 0x07, 0x12, 0x07, 0xF0, 0x70}, true},
           {kXBinNonBlink | kXBin512Characters, {0x94, 0x07, 0x12, 0x07, 0xF0, 0x70}, true},
       }) {
    // The counter is itself the three low flag bits, so it can be ORed into the flags as it
    // stands: 5 means a palette and compressed cells.
    for (int extra = 0; extra < 8; ++extra) {
      const bool palette = (extra & 1) != 0;
      const bool font = (extra & 2) != 0;
      const bool compressed = (extra & 4) != 0;
      const auto flags = static_cast<std::uint8_t>(mode.flags | extra);
      // Palette and font bytes that would read as cells if they were not skipped.
      std::string file = Header(3, 2, 8, flags);
      // Sixteen colours of three bytes, each at the six-bit maximum of 63, which must read as
      // 0xFF.
      if (palette) file += std::string(48, '\x3f');
      if (font) {
        file += std::string(8 * 256, '\xff');
        // The second set is filled differently, so the check of the font below shows that the
        // first is kept and this one skipped.
        if ((mode.flags & kXBin512Characters) != 0) file += std::string(8 * 256, '\xee');
      }
      for (std::size_t row = 0; row < 2; ++row) {
        if (compressed) file += '\x02';  // three pairs
        for (std::size_t col = 0; col < 3; ++col) {
          file += std::string{pairs[row * 3 + col].first, pairs[row * 3 + col].second};
        }
      }
      const std::string what = "flags " + std::to_string(flags);
      const ReadArt xbin = ReadXBin(file);
      for (std::size_t i = 0; i < pairs.size(); ++i) {
        EXPECT_EQ(xbin.art.cells[i],
                  (console::Cell{static_cast<std::uint8_t>(pairs[i].first), mode.attrs[i]}))
            << what << " cell " << i;
      }
      EXPECT_EQ(xbin.art.iceColours, (mode.flags & kXBinNonBlink) != 0) << what;
      EXPECT_EQ(xbin.art.palette.has_value(), palette) << what;
      if (palette) {
        EXPECT_EQ((*xbin.art.palette)[15], 0xFFFFFFu) << what;
      }
      EXPECT_EQ(xbin.art.font, font ? std::string(8 * 256, '\xff') : "") << what;
      EXPECT_EQ(xbin.warnings,
                mode.secondSet ? std::vector<std::string>{secondSet} : std::vector<std::string>{})
          << what;
    }
  }
}

// Art larger than a screen is read whole, compressed or not.
TEST(XBinFormatTest, LargerArtIsReadWhole) {
  for (const bool compressed : {false, true}) {
    std::string file = Header(100, 30, 16, compressed ? kXBinCompressed : 0);
    for (int row = 0; row < 30; ++row) {
      // A run holds 64 cells at most, so 100 columns take two of them, each storing its pair once;
      // the plain form writes 100 pairs.
      for (int run = 0; run < (compressed ? 2 : 1); ++run) {
        if (compressed) file += static_cast<char>(0xC0 | 49);  // 50 cells of one pair
        for (int col = 0; col < (compressed ? 1 : 100); ++col) {
          const int at = compressed ? run * 50 : col;
          file +=
              std::string{static_cast<char>('a' + row % 26), static_cast<char>(at < 50 ? 1 : 2)};
        }
      }
    }
    const ReadArt xbin = ReadXBin(file);
    const std::string what = compressed ? "compressed" : "pairs";
    EXPECT_EQ(xbin.art.width, 100u);
    EXPECT_EQ(xbin.art.height, 30u);
    // At counts from 0: row 23 holds 'a' + 23 = 'x' and row 29 holds 'a' + 29 % 26 = 'd'. The
    // columns are the last of each half.
    EXPECT_EQ(xbin.art.At(23, 49), (console::Cell{'x', 1})) << what;
    EXPECT_EQ(xbin.art.At(29, 99), (console::Cell{'d', 2})) << what;
    EXPECT_TRUE(xbin.warnings.empty()) << what;
  }
}

TEST(XBinFormatTest, FilesThatCannotBeReadNameTheOffset) {
  const std::string twoRows = Header(2, 2, 16, kXBinCompressed) + "\xc1x\x07"s;
  struct Case {
    std::string file;
    std::string error;
  };
  // The offsets build on the 11-byte header: 11 + 20 = 31 inside the palette, 11 + 16 * 256 = 4107
  // with one of two font sets present, 11 + 3839 = 3850 one byte short of 24 rows of 160. The
  // 65535 x 65535 file lacks nearly all its cells too, yet its size is what must be reported. A
  // run of three pairs takes 7 bytes, so the run after it starts at 18.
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
           {Header(1000, 10, 16, 0) + std::string(10, '\0'),
            "the cells end early, at offset 21: 0 of 10 rows are whole"},
           {Header(65535, 65535, 16, 0) + std::string(10, '\0'),
            "the art is 65535 x 65535 cells, more than the 16 million that are read"},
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
