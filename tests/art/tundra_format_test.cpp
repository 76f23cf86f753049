#include "art/tundra_format.h"

#include <gtest/gtest.h>

#include <string>

#include "art/format_fixture.h"
#include "art/palette.h"
#include "art/picture_fixture.h"
#include "art/sauce_fixture.h"

namespace glyphsmith::art {
namespace {

using namespace std::string_literals;

const std::string kHeader = "\x18TUNDRA24";

std::string Position(std::uint32_t row, std::uint32_t col) {
  return "\x01"s + BigEndian(row) + BigEndian(col);
}

// Each command in turn: both colours with a glyph, a foreground, a
// background, plain glyphs in the colours set, a position, a colour
// command whose glyph is a command's code (drawn nowhere), and the wrap
// after 80 columns.
TEST(TundraFormatTest, ReadsCommandsAndGlyphs) {
  const std::string file = kHeader +
                           "\x06"
                           "A" +
                           BigEndian(0xFFFF55) + BigEndian(0x0000AA) +
                           "\x02"
                           "B" +
                           BigEndian(0xAA0000) +
                           "\x04"
                           "C" +
                           BigEndian(0x555555) + "D" + Position(2, 78) + "EFG" + "\x02\x04"s +
                           BigEndian(0xFFFFFF) + "H";
  const ReadArt read = ReadTundra(file);
  EXPECT_EQ(ArtDifferences(read.art, ArtWith(80, 4,
                                             {{1, 1, 'A', 0x1E},
                                              {1, 2, 'B', 0x14},
                                              {1, 3, 'C', 0x84},
                                              {1, 4, 'D', 0x84},
                                              {3, 79, 'E', 0x84},
                                              {3, 80, 'F', 0x84},
                                              {4, 1, 'G', 0x84},
                                              {4, 2, 'H', 0x8F}})),
            "");
  EXPECT_TRUE(read.art.iceColours);
  EXPECT_TRUE(read.warnings.empty());
}

// Colours that are not the PC's become the nearest, counted by cell; a
// position past the last column cuts what is drawn there.
TEST(TundraFormatTest, MatchesColoursAndCountsWhatIsLost) {
  const std::string file = kHeader +
                           "\x06"
                           "a" +
                           BigEndian(0xFA5050) + BigEndian(0x000000) + "b" +
                           "\x02"
                           "c" +
                           BigEndian(0xAAAAAA) + Position(1, 90) + "xy";
  const ReadArt read = ReadTundra(file);
  EXPECT_EQ(
      ArtDifferences(read.art,
                     ArtWith(80, 1, {{1, 1, 'a', 0x0C}, {1, 2, 'b', 0x0C}, {1, 3, 'c', 0x07}})),
      "");
  ASSERT_EQ(read.warnings.size(), 2u);
  EXPECT_EQ(read.warnings[0],
            "2 cells of colours beyond the PC's sixteen show the nearest of them");
  EXPECT_EQ(read.warnings[1], "2 glyphs put past column 80 are cut");
}

TEST(TundraFormatTest, WhatIsWrittenReadsBackInItsPalettesColours) {
  Art art = EveryCellDifferent(80, 26);
  for (std::size_t i = 0; i < art.cells.size(); ++i) {
    if (IsTundraCommand(art.cells[i].ch)) art.cells[i].ch = 'T';
  }
  art.iceColours = true;
  const WrittenArt plain = WriteTundra(art);
  EXPECT_TRUE(plain.warnings.empty());
  const ReadArt back = ReadTundra(plain.bytes);
  EXPECT_EQ(ArtDifferences(back.art, art), "");
  EXPECT_TRUE(back.warnings.empty());

  // The art's own colours are written exactly, and so read as the nearest.
  art.palette = kPcPalette;
  (*art.palette)[1] = 0x123456;
  const std::string own = WriteTundra(art).bytes;
  EXPECT_NE(own.find(BigEndian(0x123456)), std::string::npos);
  EXPECT_EQ(ReadTundra(own).warnings.size(), 1u);
}

TEST(TundraFormatTest, SaysWhatItCannotHold) {
  const Art art = ArtWith(82, 1, {{1, 1, 2, 0x07}, {1, 2, 6, 0x07}, {1, 3, 'k', 0x8E}});
  const WrittenArt written = WriteTundra(art);
  ASSERT_EQ(written.warnings.size(), 3u);
  EXPECT_NE(written.warnings[0].find("columns 81 to 82 are cut"), std::string::npos);
  EXPECT_NE(written.warnings[1].find("1 blinking cell"), std::string::npos);
  EXPECT_NE(written.warnings[2].find("at (1,1) (1,2)"), std::string::npos) << written.warnings[2];
  EXPECT_EQ(ArtDifferences(ReadTundra(written.bytes).art, ArtWith(80, 1, {{1, 3, 'k', 0x8E}})), "");
}

TEST(TundraFormatTest, RefusesWhatIsNotWhole) {
  EXPECT_EQ(FormatErrorOf([] { ReadTundra("\x18TUNDRA2"); }),
            "the file ends inside its TundraDraw header, at offset 8");
  EXPECT_EQ(FormatErrorOf([] { ReadTundra("\x18TUNDRA23"); }),
            "not a TundraDraw file: it does not start with byte 24 and \"TUNDRA24\"");
  EXPECT_EQ(FormatErrorOf([] { ReadTundra(kHeader + "ab\x06x" + BigEndian(1)); }),
            "the file ends at offset 17, inside the command that starts at offset 11");
  EXPECT_NE(FormatErrorOf([] {
              ReadTundra(kHeader + Position(0x7FFFFFFF, 0) + "x");
            }).find("more than the 16 million"),
            std::string::npos);
}

// Cut anywhere, inside the header or a command, or just before the
// end-of-file byte (not art before a record, a glyph anywhere else), a file
// reads as it does whole: its cells, its warnings, its refusal.
TEST(TundraFormatTest, ReadsAlikeInPieces) {
  const std::string art = kHeader + "\x06\x1a"s + BigEndian(0xFA5050) + BigEndian(0x0000AA) +
                          "a\x1a" + "\x02" + "b" + BigEndian(0xAA0000) + Position(1, 79) + "xyz" +
                          "\x04" + "c" + BigEndian(0x555555) + "\x1a";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"with a record", art + SauceTail({.dataType = 1, .fileType = 8})},
      {"without one", art},
      {"ending inside a command", kHeader + "ab\x06x" + BigEndian(1)},
      {"ending inside the header", "\x18TUN"},
  };
  for (const auto& [name, file] : cases) {
    const ReadOutcome whole = OutcomeOf([&] { return ReadTundra(file); });
    EXPECT_EQ(PiecesReadingOtherwise(file, whole,
                                     [](const std::optional<FoundSauce>& sauce) {
                                       return std::make_unique<TundraReader>(sauce);
                                     }),
              std::vector<std::string>{})
        << name;
  }
}

}  // namespace
}  // namespace glyphsmith::art
