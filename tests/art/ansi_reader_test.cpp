#include "art/ansi_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "art/ansi_writer.h"
#include "art/picture_fixture.h"
#include "art/sauce_record.h"

namespace glyphsmith::art {
namespace {

using namespace std::string_literals;

// The art, an end-of-file byte and a SAUCE record for character data.
std::string WithSauce(const std::string& art, std::uint16_t width, std::uint8_t flags) {
  SauceRecord sauce;
  sauce.fileSize = static_cast<std::uint32_t>(art.size());
  sauce.tInfo1 = width;
  sauce.tInfo2 = 24;
  sauce.flags = flags;
  return art + "\x1a" + SauceBytes(sauce);
}

struct Case {
  std::string what;
  std::string file;
  std::vector<Placed> cells;  // on a blank picture
};

// The file fed to the streaming reader `piece` bytes at a time, as a file
// that is read in chunks reaches it.
AnsiArt ReadInPieces(std::string_view file, std::size_t piece) {
  const std::optional<FoundSauce> sauce = FindSauce(file);
  AnsiArtReader reader(sauce ? std::optional<SauceRecord>(sauce->record) : std::nullopt);
  std::string_view art = sauce ? file.substr(0, sauce->artLength) : file;
  while (!art.empty()) {
    reader.Feed(art.substr(0, piece));
    art.remove_prefix(std::min(piece, art.size()));
  }
  return reader.Finish();
}

// Every case is also read in small pieces, so a sequence, a wrap or an
// end-of-file byte cut across two reads is read as the whole.
void ExpectPictures(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    PictureCells expected = BlankPicture();
    for (const Placed& p : c.cells)
      expected[CellOffset(p.row, p.col)] = {p.ch, p.attr};
    EXPECT_EQ(Differences(ReadAnsiArt(c.file).cells, expected), "") << c.what;
    for (const std::size_t piece : {1u, 2u, 3u, 5u}) {
      EXPECT_EQ(Differences(ReadInPieces(c.file, piece).cells, expected), "")
          << c.what << ", in pieces of " << piece;
    }
  }
}

TEST(AnsiReaderTest, TextAndCursor) {
  const std::string full(80, 'a');
  std::vector<Placed> fullRow;
  for (int col = 1; col <= 80; ++col)
    fullRow.push_back({1, col, 'a', 0x07});
  auto then = [&](std::vector<Placed> more) {
    std::vector<Placed> all = fullRow;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  ExpectPictures({
      {"CR LF and LF alone start a line",
       "AB\r\nC\nD",
       {{1, 1, 'A', 7}, {1, 2, 'B', 7}, {2, 1, 'C', 7}, {3, 1, 'D', 7}}},
      {"CR returns on the same line", "AB\rC", {{1, 1, 'C', 7}, {1, 2, 'B', 7}}},
      {"backspace", "AB\bC", {{1, 1, 'A', 7}, {1, 2, 'C', 7}}},
      {"bell and form feed are ignored",
       "A\aB\fC",
       {{1, 1, 'A', 7}, {1, 2, 'B', 7}, {1, 3, 'C', 7}}},
      {"other control bytes and 0 are glyphs",
       "\x01\x0b\x7f"s + "\0"s,
       {{1, 1, 1, 7}, {1, 2, 11, 7}, {1, 3, 127, 7}, {1, 4, 0, 7}}},
      {"tabs go to the next multiple of 8",
       "A\tB\t\tC",
       {{1, 1, 'A', 7}, {1, 9, 'B', 7}, {1, 25, 'C', 7}}},
      {"a tab stops at the last column", "\x1b[1;78H\t\tX", {{1, 80, 'X', 7}}},
      {"CUP and HVP",
       "\x1b[3;5HA\x1b[2;2fB\x1b[HC",
       {{3, 5, 'A', 7}, {2, 2, 'B', 7}, {1, 1, 'C', 7}}},
      {"CUP with one parameter", "\x1b[4HA\x1b[;7HB", {{4, 1, 'A', 7}, {1, 7, 'B', 7}}},
      {"CUU CUD CUF CUB",
       "\x1b[5;10H\x1b[2AX\x1b[3DY\x1b[BZ\x1b[10CW",
       {{3, 10, 'X', 7}, {3, 8, 'Y', 7}, {4, 9, 'Z', 7}, {4, 20, 'W', 7}}},
      {"moves without a count move one", "\x1b[5;5H\x1b[A\x1b[CA\x1b[0DB", {{4, 6, 'B', 7}}},
      {"save and restore",
       "\x1b[2;3H\x1b[sA\x1b[10;10HB\x1b[uC",
       {{2, 3, 'C', 7}, {10, 10, 'B', 7}}},
      {"a full line and CR LF is one line", full + "\r\nB", then({{2, 1, 'B', 7}})},
      {"a full line wraps at the next glyph", full + "B", then({{2, 1, 'B', 7}})},
      {"a full line and LF is one line", full + "\nB", then({{2, 1, 'B', 7}})},
      {"a move cancels the pending wrap", full + "\x1b[DB", then({{1, 79, 'B', 7}})},
  });
}

TEST(AnsiReaderTest, GraphicsAndErasing) {
  ExpectPictures({
      {"bold is the bright foreground, colours in ANSI order",
       "\x1b[1;31;44mX",
       {{1, 1, 'X', 0x1C}}},
      {"blink", "\x1b[5;36mX\x1b[25mY", {{1, 1, 'X', 0x83}, {1, 2, 'Y', 0x03}}},
      {"22, 39 and 49 undo one thing each",
       "\x1b[1;33;41mA\x1b[22mB\x1b[39mC\x1b[49mD",
       {{1, 1, 'A', 0x4E}, {1, 2, 'B', 0x46}, {1, 3, 'C', 0x47}, {1, 4, 'D', 0x07}}},
      {"0 and an empty SGR reset",
       "\x1b[1;5;32;45mA\x1b[0mB\x1b[1;32mC\x1b[mD",
       {{1, 1, 'A', 0xDA}, {1, 2, 'B', 0x07}, {1, 3, 'C', 0x0A}, {1, 4, 'D', 0x07}}},
      {"bold outlasts a colour", "\x1b[1m\x1b[34mX", {{1, 1, 'X', 0x09}}},
      {"90-97 bright, 100-107 on the dark form",
       "\x1b[92;103mX\x1b[32mY",
       {{1, 1, 'X', 0x6A}, {1, 2, 'Y', 0x62}}},
      {"reverse swaps, 27 undoes it",
       "\x1b[1;31;44;7mX\x1b[27mY",
       {{1, 1, 'X', 0x41}, {1, 2, 'Y', 0x1C}}},
      {"256 colours 0-15",
       "\x1b[38;5;9;48;5;2mX\x1b[38;5;200mY",
       {{1, 1, 'X', 0x2C}, {1, 2, 'Y', 0x2C}}},
      {"true colour is skipped whole", "\x1b[38;2;255;1;5;1mX", {{1, 1, 'X', 0x0F}}},
      {"colon separators", "\x1b[1:31mX", {{1, 1, 'X', 0x0C}}},
      {"2J clears in the pen's colours and homes", "XYZ\x1b[44m\x1b[2JA",
       [] {
         std::vector<Placed> all;
         for (int row = 1; row <= 24; ++row)
           for (int col = 1; col <= 80; ++col)
             all.push_back({row, col, ' ', 0x17});
         all[0] = {1, 1, 'A', 0x17};
         return all;
       }()},
      {"EL from the cursor, to it, whole",
       "ABCDE\x1b[1;3H\x1b[K\r\nFGHIJ\x1b[2;3H\x1b[1K\r\nKLM\x1b[2K",
       {{1, 1, 'A', 7}, {1, 2, 'B', 7}, {2, 4, 'I', 7}, {2, 5, 'J', 7}}},
      {"ED from the cursor", "\x1b[23;1HAB\x1b[24;1HCD\x1b[23;2H\x1b[J", {{23, 1, 'A', 7}}},
  });
}

TEST(AnsiReaderTest, SauceGivesWidthAndIceColours) {
  const AnsiArt ice = ReadAnsiArt(WithSauce("\x1b[5;44mX\x1b[0;5mY", 80, kSauceIceColours));
  EXPECT_TRUE(ice.hasSauce);
  EXPECT_TRUE(ice.iceColours);
  EXPECT_EQ(ice.cells[0], (console::Cell{'X', 0x17}));  // bright blue shown blue, steady
  EXPECT_EQ(ice.cells[1], (console::Cell{'Y', 0x07}));  // bright black shown black
  EXPECT_EQ(ice.darkenedBackgrounds, 2u);

  const AnsiArt wide = ReadAnsiArt(WithSauce(std::string(160, 'a') + "B", 160, 0));
  EXPECT_EQ(wide.width, 160);
  EXPECT_EQ(wide.cells[CellOffset(1, 80)], (console::Cell{'a', 7}));
  EXPECT_EQ(wide.cells[CellOffset(2, 1)], (console::Cell{'B', 7}));
  EXPECT_EQ(wide.cutColumns.count(), 1u);
  EXPECT_TRUE(wide.cutColumns[0]);

  // A comment block is no part of the art, and neither is the record of a
  // file of another kind.
  SauceRecord commented;
  commented.comments = 1;
  const std::string comment = "COMNT" + std::string(64, 'c');
  const AnsiArt withComment = ReadAnsiArt("AB" + comment + SauceBytes(commented));
  EXPECT_EQ(Differences(withComment.cells, PictureWith({{1, 1, 'A', 7}, {1, 2, 'B', 7}})), "");
  SauceRecord bitmap;
  bitmap.dataType = 2;
  bitmap.tInfo1 = 10;
  bitmap.flags = kSauceIceColours;
  const AnsiArt notText = ReadAnsiArt(std::string(12, 'x') + "\x1a" + SauceBytes(bitmap));
  EXPECT_EQ(notText.width, 80);
  EXPECT_FALSE(notText.iceColours);
}

TEST(AnsiReaderTest, WhatIsCutIsReported) {
  std::string art = "\x1b[30;1HA\x1b[40;1HB";
  art += "\x1b[3;1H" + std::string(90, 'c');
  for (int row = 5; row <= 7; ++row)
    art += "\x1b[" + std::to_string(row) + ";1H" + std::string(81, 'd');
  art += "\x1b[10;1H\x1b[100mE";
  const AnsiArt read = ReadAnsiArt(WithSauce(art, 200, 0));
  EXPECT_EQ(read.firstCutRow, 30);
  EXPECT_EQ(read.lastCutRow, 40);
  EXPECT_EQ(AnsiArtWarnings(read),
            (std::vector<std::string>{
                "the art is taller than 24 rows: rows 30-40 cut",
                "the art is wider than 80 columns: columns past 80 cut on rows 3, 5-7",
                "1 cell on a bright background shown on its dark form (a picture has "
                "backgrounds 0-7)",
            }));

  // Clearing the screen takes back what was cut before it.
  const AnsiArt cleared = ReadAnsiArt("\x1b[30;1HA\x1b[2JB");
  EXPECT_EQ(cleared.lastCutRow, 0);
  EXPECT_TRUE(AnsiArtWarnings(cleared).empty());
  EXPECT_EQ(AnsiArtWarnings(ReadAnsiArt("\x1b[25;1HA")),
            (std::vector<std::string>{"the art is taller than 24 rows: row 25 cut"}));
}

TEST(AnsiReaderTest, BrokenAndTruncatedFiles) {
  const std::string huge = "99999999999999999999999999";
  const std::string sauceOnly = SauceBytes(SauceRecord{});
  ExpectPictures({
      {"empty file", "", {}},
      {"SAUCE only", sauceOnly, {}},
      {"end-of-file byte and SAUCE only", "\x1a" + sauceOnly, {}},
      {"26 early",
       WithSauce("AB\x1a"
                 "CD",
                 80, 0),
       {{1, 1, 'A', 7}, {1, 2, 'B', 7}}},
      {"26 first, no SAUCE",
       "\x1a"
       "AB",
       {}},
      {"unterminated CSI", "AB\x1b[1;3", {{1, 1, 'A', 7}, {1, 2, 'B', 7}}},
      {"ESC at the end", "A\x1b", {{1, 1, 'A', 7}}},
      {"ESC without [ is dropped alone",
       "\x1b"
       "cA",
       {{1, 1, 'c', 7}, {1, 2, 'A', 7}}},
      {"an ESC that breaks a CSI starts the next",
       "\x1b[\x1b[31mA\x1b[\x1b[\x1b",
       {{1, 1, 'A', 0x04}}},
      {"a byte that breaks a CSI is read as itself",
       "\x1b[31\x82X\x1b[2\r\x1b[1;34mY",
       {{1, 1, 'Y', 0x09}, {1, 2, 'X', 7}}},
      {"private and intermediate sequences are skipped",
       "\x1b[?7h\x1b[?33hA\x1b[1 qB\x1b[=5mC",
       {{1, 1, 'A', 7}, {1, 2, 'B', 7}, {1, 3, 'C', 7}}},
      {"unknown finals are skipped", "\x1b[0;255;0;0tA\x1b[5nB", {{1, 1, 'A', 7}, {1, 2, 'B', 7}}},
      {"huge parameters saturate",
       "\x1b[" + huge + "CX\x1b[" + huge + "DY\x1b[" + huge + "AZ\x1b[" + huge + "m",
       {{1, 80, 'X', 7}, {1, 1, 'Y', 7}, {1, 2, 'Z', 7}}},
      {"a huge CUP goes below the picture",
       "\x1b[" + huge + ";" + huge + "HA\x1b[" + huge + "BB",
       {}},
      {"moves off the edges stop at them",
       "\x1b[0;0HA\x1b[1;200HB\x1b[3;3H\x1b[9DC\x1b[9AD",
       {{1, 1, 'A', 7}, {1, 2, 'D', 7}, {1, 80, 'B', 7}, {3, 1, 'C', 7}}},
      {"many parameters",
       "\x1b[" +
           [] {
             std::string p;
             for (int i = 0; i < 10000; ++i)
               p += "1;";
             return p;
           }() +
           "31mA",
       {{1, 1, 'A', 0x0C}}},
      {"extended colour cut short",
       "\x1b[38;5mA\x1b[48mB\x1b[38;2;1mC",
       {{1, 1, 'A', 7}, {1, 2, 'B', 7}, {1, 3, 'C', 7}}},
  });
  const AnsiArt deep = ReadAnsiArt("\x1b[" + huge + ";1HA");
  EXPECT_EQ(deep.firstCutRow, 999999);
}

// Every picture comes back from its ANSI-art file but for the glyphs the file
// cannot hold: blinking and bright colours, full rows and empty ones.
TEST(AnsiReaderTest, WrittenArtReadsBack) {
  std::mt19937 random(20240229);
  std::vector<PictureCells> pictures;
  pictures.push_back(BlankPicture());
  PictureCells allFull = BlankPicture();
  for (std::size_t i = 0; i < allFull.size(); ++i) {
    allFull[i] = {static_cast<std::uint8_t>(0xB0 + i % 3), static_cast<std::uint8_t>(i % 256)};
  }
  pictures.push_back(allFull);
  // Full rows between empty ones, and a last row that fills only its end.
  PictureCells striped = BlankPicture();
  for (int row = 1; row <= 24; row += 3) {
    for (int col = 1; col <= 80; ++col)
      striped[CellOffset(row, col)] = {'#', 0x9F};
  }
  striped[CellOffset(24, 80)] = {'!', 0x8E};
  pictures.push_back(striped);
  for (int n = 0; n < 30; ++n) {
    PictureCells cells = BlankPicture();
    // Sparse pictures keep blanks in 7 on 0 at row ends, where the file
    // leaves them out.
    const bool sparse = n % 2 == 0;
    for (console::Cell& cell : cells) {
      if (sparse && random() % 4 != 0) continue;
      std::uint8_t glyph = 0;
      do {
        glyph = static_cast<std::uint8_t>(random() % 256);
      } while (IsAnsiControl(glyph));
      cell = {glyph, static_cast<std::uint8_t>(random() % 256)};
    }
    pictures.push_back(cells);
  }
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const AnsiArtFile file = WriteAnsiArt(pictures[i], {});
    ASSERT_TRUE(file.blankedCells.empty());
    const AnsiArt read = ReadAnsiArt(file.bytes);
    EXPECT_EQ(Differences(read.cells, pictures[i]), "") << "picture " << i;
    EXPECT_TRUE(AnsiArtWarnings(read).empty()) << "picture " << i;
  }
}

// A sequence longer than any art needs is skipped to its end and ignored,
// wherever the reads cut it, and the reader holds no more of it than that.
TEST(AnsiReaderTest, OverLongSequencesAreIgnoredInAnyPieces) {
  const std::string longBody(70000, '1');
  const std::string file = "A\x1b[" + longBody + ";31mB\x1b[" + longBody + "xC\x1b[31mD";
  PictureCells expected = BlankPicture();
  expected[CellOffset(1, 1)] = {'A', 0x07};
  expected[CellOffset(1, 2)] = {'B', 0x07};
  expected[CellOffset(1, 3)] = {'C', 0x07};
  expected[CellOffset(1, 4)] = {'D', 0x04};
  EXPECT_EQ(Differences(ReadAnsiArt(file).cells, expected), "");
  for (const std::size_t piece : {1u, 7u, 65536u, 65537u, 65539u}) {
    EXPECT_EQ(Differences(ReadInPieces(file, piece).cells, expected), "") << piece;
  }
  // Just within the bound a sequence still acts.
  const std::string within = "\x1b[" + std::string(65534, '0') + "31mE";
  EXPECT_EQ(ReadInPieces(within, 1000).cells[0], (console::Cell{'E', 0x04}));
}

TEST(AnsiReaderTest, TheEndOfFileByteEndsTheStream) {
  AnsiArtReader reader(std::nullopt);
  reader.Feed("AB\x1b[3");
  EXPECT_FALSE(reader.ended());
  reader.Feed("1mC\x1a");
  EXPECT_TRUE(reader.ended());
  reader.Feed("DEF");
  const AnsiArt art = reader.Finish();
  EXPECT_EQ(art.cells[2], (console::Cell{'C', 0x04}));
  EXPECT_EQ(art.cells[3], kBlankCell);
  EXPECT_FALSE(art.hasSauce);
}

}  // namespace
}  // namespace glyphsmith::art
