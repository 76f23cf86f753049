/*
 * Checks the PCBoard reader on short texts with known cells, then the writer by reading its output
 * back. The reader turns "@X" codes into colours, "@CLS@" into a cleared screen and other bytes
 * into cells; the writer must blank glyphs that would be taken for such codes and say so in a
 * warning. The last test feeds the reader in pieces, where a code may be split between two of
 * them.
 */
#include "art/pcboard_format.h"

#include <gtest/gtest.h>

#include <string>

#include "art/format_fixture.h"
#include "art/picture_fixture.h"
#include "art/sauce_fixture.h"

namespace glyphsmith::art {
namespace {

using namespace std::string_literals;

// The name is shown when a case fails; the expected art is compared by size and cells, so a stray
// extra row fails too.
struct PcBoardCase {
  std::string name;
  std::string file;
  Art expected;
};

TEST(PcBoardFormatTest, ReadsCodesAndText) {
  const std::string full(80, '#');
  // Text before any code is 7 on 0, and the art is 80 wide without a record. In the "@CLS@" case
  // the cursor also goes back to the top left, so the art is 1 row high although a line end came
  // before.
  const std::vector<PcBoardCase> cases = {
      {"colour codes are background then foreground", "a@X1Fb@x4ec",
       ArtWith(80, 1, {{1, 1, 'a', 0x07}, {1, 2, 'b', 0x1F}, {1, 3, 'c', 0x4E}})},
      {"a high background is blink", "@XCEz", ArtWith(80, 1, {{1, 1, 'z', 0xCE}})},
      {"@CLS@ clears what was drawn, the colour stays", "gone\r\n@X20@CLS@x",
       ArtWith(80, 1, {{1, 1, 'x', 0x20}})},
      {"other codes are text", "@USER@ @XZ1",
       [] {
         // "Z" is no hex digit, so "@XZ1" stays on screen glyph by glyph, as does the unknown
         // "@USER@".
         Art art = BlankArt(80, 1);
         const std::string text = "@USER@ @XZ1";
         for (std::size_t i = 0; i < text.size(); ++i)
           art.At(0, i).ch = static_cast<std::uint8_t>(text[i]);
         return art;
       }()},
      {"a full row moves the cursor on at once", full + "\r\nq",
       [&] {
         // The 80th glyph already puts the cursor on row 2, and the line end then takes it to row
         // 3, which leaves row 2 blank.
         Art art = BlankArt(80, 3);
         for (std::size_t i = 0; i < 80; ++i)
           art.At(0, i).ch = '#';
         art.At(2, 0).ch = 'q';
         return art;
       }()},
      {"tabs go to the next multiple of 8, 26 ends", "\tx\x1ay",
       ArtWith(80, 1, {{1, 9, 'x', 0x07}})},
  };
  for (const PcBoardCase& c : cases) {
    const ReadArt read = ReadPcBoard(c.file);
    EXPECT_EQ(ArtDifferences(read.art, c.expected), "") << c.name;
    EXPECT_TRUE(read.warnings.empty()) << c.name;
  }
}

TEST(PcBoardFormatTest, TheWidthComesFromTheRecord) {
  // The record's tInfo1 of 2 is the width, so "c" wraps to a second row.
  const std::string file = "abc" + SauceTail({.dataType = 1, .fileType = 4, .tInfo1 = 2});
  const ReadArt read = ReadPcBoard(file);
  EXPECT_EQ(
      ArtDifferences(read.art, ArtWith(2, 2, {{1, 1, 'a', 7}, {1, 2, 'b', 7}, {2, 1, 'c', 7}})),
      "");
  EXPECT_TRUE(read.art.hasSauce);
}

TEST(PcBoardFormatTest, WhatIsWrittenReadsBack) {
  for (const auto& [width, height] :
       std::vector<std::pair<std::size_t, std::size_t>>{{80, 24}, {80, 200}, {45, 3}}) {
    Art art = EveryCellDifferent(width, height);
    // The reader acts on these bytes instead of drawing them, so no file could give them back as
    // glyphs; a full stop stands in for each.
    for (console::Cell& cell : art.cells) {
      if (cell.ch == '\t' || cell.ch == '\n' || cell.ch == '\r' || cell.ch == 26 || cell.ch == '@')
        cell.ch = '.';
    }
    // Rows that end early, an empty row, an empty last row.
    for (std::size_t col = 5; col < width; ++col)
      art.At(1, col) = kBlankCell;
    // At 45 x 3 the row at index 2 is also the last one, so both lines blank the same row. An
    // empty last row must still count towards the height, or the size comparison fails.
    for (std::size_t col = 0; col < width; ++col) {
      art.At(2, col) = kBlankCell;
      art.At(height - 1, col) = kBlankCell;
    }
    art.credits.group = "Club";
    const WrittenArt written = WritePcBoard(art);
    EXPECT_TRUE(written.warnings.empty());
    const ReadArt back = ReadPcBoard(written.bytes);
    EXPECT_EQ(ArtDifferences(back.art, art), "") << width << " x " << height;
    EXPECT_EQ(back.art.credits.group, "Club");
  }
}

TEST(PcBoardFormatTest, SaysWhatItCannotHold) {
  // The first "@" would make the code "@X1F" and is blanked; the second, before "!", starts no
  // code and stays. The carriage return becomes a blank that keeps its colour, 0xC0.
  Art art = ArtWith(80, 1,
                    {{1, 1, '@', 7},
                     {1, 2, 'X', 7},
                     {1, 3, '1', 7},
                     {1, 4, 'F', 7},
                     {1, 6, '@', 7},
                     {1, 7, '!', 7},
                     {1, 9, '\r', 0xC0}});
  // With bright backgrounds on, 0xC0 means a bright background, but the format reads the high bit
  // as blink. It is the one such cell, hence the count of 1 in the second warning.
  art.iceColours = true;
  const WrittenArt written = WritePcBoard(art);
  ASSERT_EQ(written.warnings.size(), 2u);
  EXPECT_NE(written.warnings[0].find("at (1,1) (1,9)"), std::string::npos) << written.warnings[0];
  EXPECT_NE(written.warnings[1].find("1 cell of one blinks"), std::string::npos);
  EXPECT_EQ(ArtDifferences(ReadPcBoard(written.bytes).art, ArtWith(80, 1,
                                                                   {{1, 2, 'X', 7},
                                                                    {1, 3, '1', 7},
                                                                    {1, 4, 'F', 7},
                                                                    {1, 6, '@', 7},
                                                                    {1, 7, '!', 7},
                                                                    {1, 9, ' ', 0xC0}})),
            "");
}

// An "@" is blanked where the bytes after it would make it a code: a full
// row has no line end, so the glyphs that start the next row follow it; a
// change of colour after "@CLS" is a code whose "@" ends "@CLS@".
TEST(PcBoardFormatTest, AnAtThatWouldStartACodeIsBlanked) {
  Art art = BlankArt(8, 2);
  for (std::size_t col = 0; col < 8; ++col)
    art.At(0, col).ch = '-';
  // Written as it stands, the end of row 1 and the start of row 2 would run together as "@X1F".
  art.At(0, 7).ch = '@';
  for (std::size_t col = 0; col < 3; ++col)
    art.At(1, col).ch = static_cast<std::uint8_t>("X1F"[col]);
  const WrittenArt written = WritePcBoard(art);
  ASSERT_EQ(written.warnings.size(), 1u);
  EXPECT_NE(written.warnings[0].find("at (1,8)"), std::string::npos) << written.warnings[0];
  Art expected = art;
  expected.At(0, 7).ch = ' ';
  EXPECT_EQ(ArtDifferences(ReadPcBoard(written.bytes).art, expected), "");

  // The colour change before "y" puts "@X1E" right after "@CLS", so the bytes would read
  // "x@CLS@X1Ey" and the "x" would be cleared away.
  Art clear = ArtWith(80, 1,
                      {{1, 1, 'x', 7},
                       {1, 2, '@', 7},
                       {1, 3, 'C', 7},
                       {1, 4, 'L', 7},
                       {1, 5, 'S', 7},
                       {1, 6, 'y', 0x1E}});
  const WrittenArt cleared = WritePcBoard(clear);
  ASSERT_EQ(cleared.warnings.size(), 1u);
  EXPECT_NE(cleared.warnings[0].find("at (1,2)"), std::string::npos) << cleared.warnings[0];
  clear.At(0, 1).ch = ' ';
  EXPECT_EQ(ArtDifferences(ReadPcBoard(cleared.bytes).art, clear), "");
}

// Cut anywhere, inside a colour code or "@CLS@", a file reads as it does
// whole; what follows the end-of-file byte is never read.
TEST(PcBoardFormatTest, ReadsAlikeInPieces) {
  // Near misses stand among the real codes: "@X4" is cut short by a tab and "@CLS" is followed by
  // "h". A reader that holds bytes back while it waits for the rest of a code must still give
  // these out as text.
  const std::string art = "ab@X1Fcd@CLS@e@X4\tf@XAEg@CLSh@x0a\r\nij\x1a@X";
  // With the record the art is 4 wide, so rows also wrap between and within these texts. "ab@"
  // ends while the reader may still be waiting for a code.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"with a record", art + SauceTail({.dataType = 1, .fileType = 4, .tInfo1 = 4})},
      {"without one", art},
      {"ending on an @", "ab@"},
  };
  for (const auto& [name, file] : cases) {
    const ReadOutcome whole = OutcomeOf([&] { return ReadPcBoard(file); });
    // The callback makes a fresh reader for each feeding, so no state is carried over; the result
    // lists the ways of cutting that read differently from the whole, and must be empty.
    EXPECT_EQ(PiecesReadingOtherwise(file, whole,
                                     [](const std::optional<FoundSauce>& sauce) {
                                       return std::make_unique<PcBoardReader>(sauce, std::nullopt);
                                     }),
              std::vector<std::string>{})
        << name;
  }
}

}  // namespace
}  // namespace glyphsmith::art
