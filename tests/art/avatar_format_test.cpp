/*
 * Checks the Avatar reader and writer against each other and against hand-made byte strings. The
 * reading tests compare the cells and warnings that come out of literal control codes; the writing
 * tests send art through WriteAvatar and back through ReadAvatar, so a loss on either side shows
 * as a differing cell. The last test feeds the streaming AvatarReader piece by piece and holds it
 * to what ReadAvatar makes of the whole file.
 */
#include "art/avatar_format.h"

#include <gtest/gtest.h>

#include <string>

#include "art/format_fixture.h"
#include "art/picture_fixture.h"
#include "art/sauce_fixture.h"

namespace glyphsmith::art {
namespace {

using namespace std::string_literals;

struct AvatarCase {
  std::string name;
  std::string file;
  Art expected;
};

TEST(AvatarFormatTest, ReadsItsControlCodes) {
  // Positions follow from the cursor standing one past the last glyph. In the ^V^H case x goes to
  // (3,5) and leaves the cursor at column 6; up and right make that (2,7), where y lands. Literals
  // are split where a hex digit follows an escape, since "\x9eb" would be read as one escape.
  const std::vector<AvatarCase> cases = {
      {"the attribute starts at 3", "a", ArtWith(80, 1, {{1, 1, 'a', 0x03}})},
      {"^V^A sets it, blink masked; ^V^B blinks",
       "\x16\x01\x9e"
       "b\x16\x02"
       "c",
       ArtWith(80, 1, {{1, 1, 'b', 0x1E}, {1, 2, 'c', 0x9E}})},
      {"^Y repeats a glyph", "\x19\xdb\x03",
       ArtWith(80, 1, {{1, 1, 0xDB, 3}, {1, 2, 0xDB, 3}, {1, 3, 0xDB, 3}})},
      {"^L clears, homes and sets 3", "\x16\x01\x1fzz\r\n\x0cq",
       ArtWith(80, 1, {{1, 1, 'q', 0x03}})},
      {"^V^H positions, 1-based; ^V^C up, ^V^F right", "\x16\x08\x03\x05x\x16\x03\x16\x06y"s,
       ArtWith(80, 3, {{3, 5, 'x', 3}, {2, 7, 'y', 3}})},
      {"^V^E left, ^V^D down", "ab\x16\x05\x16\x05\x16\x04z"s,
       ArtWith(80, 2, {{1, 1, 'a', 3}, {1, 2, 'b', 3}, {2, 1, 'z', 3}})},
      {"^V^G clears the rest of the line in the attribute", "abc\x08\x08\x16\x01\x40\x16\x07",
       [] {
         // After abc the cursor is at 0-based column 3 and two backspaces bring it to 1, so the
         // clearing takes b and c too and only a stays.
         Art art = ArtWith(80, 1, {{1, 1, 'a', 3}});
         for (std::size_t col = 1; col < 80; ++col)
           art.At(0, col) = {' ', 0x40};
         return art;
       }()},
      {"26 ends the art", "x\x1ay", ArtWith(80, 1, {{1, 1, 'x', 3}})},
  };
  for (const AvatarCase& c : cases) {
    const ReadArt read = ReadAvatar(c.file);
    EXPECT_EQ(ArtDifferences(read.art, c.expected), "") << c.name;
    EXPECT_TRUE(read.warnings.empty()) << c.name;
  }
}

TEST(AvatarFormatTest, SkipsTheLaterLevelsCodes) {
  const ReadArt read = ReadAvatar(
      "a\x16\x0a"
      "b");
  EXPECT_EQ(ArtDifferences(read.art, ArtWith(80, 1, {{1, 1, 'a', 3}, {1, 2, 'b', 3}})), "");
  EXPECT_EQ(read.warnings,
            std::vector<std::string>{
                "1 code of Avatar's later levels (^V and a code past 8) are skipped"});
}

TEST(AvatarFormatTest, WhatIsWrittenReadsBack) {
  for (const auto& [width, height, ice] : std::vector<std::tuple<std::size_t, std::size_t, bool>>{
           {80, 24, false}, {80, 200, false}, {37, 5, true}}) {
    Art art = EveryCellDifferent(width, height);
    for (console::Cell& cell : art.cells) {
      // With iCE colours bit 7 is a bright background, which the writer drops with a warning, so
      // it is masked to let the art come back whole.
      if (ice) cell.attr &= 0x7F;
      // The reader acts on these codes instead of drawing them, so as glyphs they could not come
      // back.
      if (cell.ch == 8 || cell.ch == 9 || cell.ch == 10 || cell.ch == 12 || cell.ch == 13 ||
          cell.ch == 22 || cell.ch == 25 || cell.ch == 26)
        cell.ch = '.';
    }
    // A run of 30 equal cells for the writer; elsewhere the glyph steps by 7, so neighbours
    // differ.
    for (std::size_t col = 0; col < 30; ++col)
      art.At(1, col) = {0xB0, static_cast<std::uint8_t>(ice ? 0x1C : 0x9C)};
    // A blank last row must still count towards the height read back.
    for (std::size_t col = 0; col < width; ++col)
      art.At(height - 1, col) = kBlankCell;
    art.iceColours = ice;
    art.credits.title = "Cat";
    const WrittenArt written = WriteAvatar(art);
    EXPECT_TRUE(written.warnings.empty());
    const ReadArt back = ReadAvatar(written.bytes);
    EXPECT_EQ(ArtDifferences(back.art, art), "") << width << " x " << height;
    EXPECT_EQ(back.art.credits.title, "Cat");
    EXPECT_TRUE(back.warnings.empty());
  }
}

TEST(AvatarFormatTest, SaysWhatItCannotHold) {
  Art art = ArtWith(80, 1, {{1, 1, 22, 7}, {1, 2, 25, 7}, {1, 3, 'b', 0xC7}});
  art.iceColours = true;
  const WrittenArt written = WriteAvatar(art);
  ASSERT_EQ(written.warnings.size(), 2u);
  EXPECT_NE(written.warnings[0].find("at (1,1) (1,2)"), std::string::npos) << written.warnings[0];
  EXPECT_NE(written.warnings[1].find("1 cell of one blinks"), std::string::npos);
  // Glyphs 22 and 25 come back as blanks, and 0xC7 without bit 7 as 0x47.
  EXPECT_EQ(ArtDifferences(ReadAvatar(written.bytes).art, ArtWith(80, 1, {{1, 3, 'b', 0x47}})), "");
}

// Cut anywhere, inside a repeat or a command and its arguments, a file reads
// as it does whole, its warnings too; a code the file ends inside ends it.
TEST(AvatarFormatTest, ReadsAlikeInPieces) {
  const std::string art = "a\x16\x01\x1e"s + "b\x19\xdb\x05\x16\x08\x02\x03" + "c\x16\x0a\x16\x02" +
                          "d\x16\x05" + "\x16\x07\r\ne\x16\x03\x16\x04\x16\x06\x0c" + "f\x1a" + "g";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"with a record", art + SauceTail({.dataType = 1, .fileType = 5, .tInfo1 = 6})},
      {"without one", art},
      {"ending inside a repeat", "ab\x19z"},
      {"ending inside a position", "ab\x16\x08\x02"},
      {"ending after ^V", "ab\x16"},
  };
  for (const auto& [name, file] : cases) {
    const ReadOutcome whole = OutcomeOf([&] { return ReadAvatar(file); });
    // The record is not fed as data: each way of cutting gets a new reader, given the record at
    // construction.
    EXPECT_EQ(PiecesReadingOtherwise(file, whole,
                                     [](const std::optional<FoundSauce>& sauce) {
                                       return std::make_unique<AvatarReader>(sauce, std::nullopt);
                                     }),
              std::vector<std::string>{})
        << name;
  }
}

}  // namespace
}  // namespace glyphsmith::art
