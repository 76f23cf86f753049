/*
 * Builds iCE Draw files byte by byte to check what ReadIceDraw makes of them, then sends art
 * through WriteIceDraw and back. A hand-built file is a 12-byte header, the cells as pairs or
 * runs, a 4096-byte font and 48 palette bytes, in that order. Files that must be refused are
 * judged by the text of the error.
 */
#include "art/icedraw_format.h"

#include <gtest/gtest.h>

#include <string>

#include "art/format_fixture.h"
#include "art/palette.h"
#include "art/picture_fixture.h"
#include "art/sauce_fixture.h"

namespace glyphsmith::art {
namespace {

using namespace std::string_literals;

// The corners are inclusive and count from 0, so (2, 0, 5, 2) is 4 columns by 3 rows. The version
// has a literal of its own because a hex escape takes in the hex digits after it, here the "1".
std::string Header(std::uint16_t x1, std::uint16_t y1, std::uint16_t x2, std::uint16_t y2) {
  return "\x04"s + "1.4" + LittleEndian(x1, 2) + LittleEndian(y1, 2) + LittleEndian(x2, 2) +
         LittleEndian(y2, 2);
}

// The PC's palette in six-bit levels.
std::string PcLevels() {
  std::string levels;
  // The highest byte of a colour goes first; dropping its low two bits turns 0xAA into 42.
  for (const std::uint32_t colour : kPcPalette) {
    for (const int shift : {16, 8, 0})
      levels += static_cast<char>(((colour >> shift) & 0xFF) >> 2);
  }
  return levels;
}

// A window 4 columns wide from column 2: a pair, a run of 6 that crosses
// into the second row, and a last row the cells do not fill.
TEST(IceDrawFormatTest, ReadsPairsAndRuns) {
  // After the mark 01 00 come the count, 07 00, and the pair to repeat: 7 cells take columns 2 to
  // 4 of row 1 and all of row 2. The s suffix keeps the zero bytes, where a plain literal would
  // end.
  const std::string file = Header(2, 0, 5, 2) + "A\x1f" + "\x01\x00\x07\x00"s + "\xb1\x4e" +
                           "B\xf0" + CountingFont(16) + PcLevels();
  const ReadArt read = ReadIceDraw(file);
  EXPECT_EQ(ArtDifferences(read.art, ArtWith(4, 3,
                                             {{1, 1, 'A', 0x1F},
                                              {1, 2, 0xB1, 0x4E},
                                              {1, 3, 0xB1, 0x4E},
                                              {1, 4, 0xB1, 0x4E},
                                              {2, 1, 0xB1, 0x4E},
                                              {2, 2, 0xB1, 0x4E},
                                              {2, 3, 0xB1, 0x4E},
                                              {2, 4, 0xB1, 0x4E},
                                              {3, 1, 'B', 0xF0}})),
            "");
  EXPECT_TRUE(read.art.iceColours);
  // A palette equal to the PC's is not kept as one of the art's own.
  EXPECT_FALSE(read.art.palette.has_value());
  EXPECT_EQ(read.art.font, CountingFont(16));
  EXPECT_TRUE(read.warnings.empty());
}

TEST(IceDrawFormatTest, WhatIsWrittenReadsBack) {
  const std::string pcFont(4096, '\x33');
  for (const std::size_t width : {80u, 13u}) {
    Art art = EveryCellDifferent(width, 60);
    // Runs of every length about the shortest written, of glyph 1, which
    // starts a run, and one longer than a run holds.
    for (std::size_t i = 0; i < 300; ++i)
      art.cells[100 + i] = {'=', 0x2A};
    // Glyph 1 in colour 0 is the very bytes 01 00 that mark a run, so a plain pair would be
    // misread.
    for (std::size_t i = 0; i < 3; ++i)
      art.cells[500 + i] = {1, 0};
    art.cells[510] = {1, 0x35};
    art.iceColours = true;
    art.palette = kPcPalette;
    (*art.palette)[15] = 0x41C3FF;  // levels 16, 48, 63 widened
    art.credits.author = "me";
    const WrittenArt written = WriteIceDraw(art, pcFont);
    EXPECT_TRUE(written.warnings.empty());
    // The bound is the size with two bytes for each cell and leaves no room for the credits, so
    // runs must save more than those add.
    EXPECT_LT(written.bytes.size(),
              kIceDrawHeaderLength + 2 * art.cells.size() + kIceDrawTrailerLength)
        << "runs are written";
    const ReadArt back = ReadIceDraw(written.bytes);
    EXPECT_EQ(ArtDifferences(back.art, art), "") << width;
    EXPECT_EQ(back.art.palette, art.palette);
    EXPECT_EQ(back.art.font, pcFont);
    EXPECT_EQ(back.art.credits.author, "me");
  }
}

TEST(IceDrawFormatTest, RefusesWhatIsNotWhole) {
  const std::string trailer = CountingFont(16) + PcLevels();
  // At 4148 bytes this file is also too short, so the message shows that the start is checked
  // before the length.
  EXPECT_EQ(FormatErrorOf([&] {
              ReadIceDraw(
                  "\x04"
                  "1.3" +
                  trailer);
            }),
            "not an iCE Draw file: it does not start with byte 4 and \"1.4\"");
  EXPECT_EQ(FormatErrorOf([&] { ReadIceDraw(Header(0, 0, 79, 0) + trailer.substr(1)); }),
            "the file ends at offset 4155, before the header, font and palette that iCE Draw "
            "holds (4156 bytes)");
  EXPECT_EQ(FormatErrorOf([&] { ReadIceDraw(Header(10, 0, 9, 0) + trailer); }),
            "the window's right edge, column 9, is left of its left edge, column 10");
  // Runs of 65535 cells ask for more than the art may have.
  std::string runs;
  // Six bytes ask for 65535 cells, so 300 such runs ask for 19,660,500.
  for (int i = 0; i < 300; ++i)
    runs += "\x01\x00\xff\xff\x41\x07"s;
  EXPECT_NE(FormatErrorOf([&] {
              ReadIceDraw(Header(0, 0, 79, 0) + runs + trailer);
            }).find("more than the 16 million"),
            std::string::npos);
}

}  // namespace
}  // namespace glyphsmith::art
