/*
 * Feeds hand-written ANSI art to the reader and compares what comes back, cell by cell and warning
 * by warning, with pictures spelled out in the cases. Many tests are tables run through one loop:
 * files go in whole and again cut into small pieces, since a result may not depend on where a read
 * ends. The helpers split a SAUCE record off first, as the streaming reader takes the art's bytes
 * and the found record separately. Rows and columns in the tables count from 1, while cell indexes
 * and window rows count from 0. A colour is one attribute byte, with the foreground in the low
 * four bits and the background in the high four.
 */
#include "art/ansi_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "art/ansi_writer.h"
#include "art/format_error.h"
#include "art/picture_fixture.h"
#include "art/sauce_record.h"

namespace glyphsmith::art {
namespace {

using namespace std::string_literals;

// The art, an end-of-file byte and a SAUCE record for character data.
std::string WithSauce(const std::string& art, std::uint16_t width, std::uint8_t flags) {
  // The size recorded is that of the art alone, without the end-of-file byte added after it. The
  // tests vary the width and flags; the 24 rows are the same for every file, even one whose art is
  // shorter.
  SauceRecord sauce;
  sauce.fileSize = static_cast<std::uint32_t>(art.size());
  sauce.tInfo1 = width;
  sauce.tInfo2 = 24;
  sauce.flags = flags;
  return art + "\x1a" + SauceBytes(sauce);
}

// Cells left out of the list must be blank, as the whole 80 by 24 window is compared. When two
// cells name the same place the later one wins, because they are written in order.
struct Case {
  std::string what;
  std::string file;
  std::vector<Placed> cells;  // on a blank picture
};

// The file fed to the streaming reader `piece` bytes at a time, as a file
// that is read in chunks reaches it.
ReadArt ReadInPieces(std::string_view file, std::size_t piece, const AnsiOptions& options = {}) {
  // The record stands at the file's end, so it is looked for in the whole file before the first
  // piece is fed. The reader then gets only the first artLength bytes, and neither record nor
  // comment block can be drawn as glyphs.
  const std::optional<FoundSauce> sauce = FindSauce(file);
  AnsiArtReader reader(sauce, options);
  std::string_view art = sauce ? file.substr(0, sauce->artLength) : file;
  while (!art.empty()) {
    reader.Feed(art.substr(0, piece));
    // substr shortens the last piece by itself, but remove_prefix must not be asked for more than
    // is left, hence the min. Seven bytes in pieces of 3 go in as 3, 3 and 1. The piece size must
    // not be 0, or the loop would never end. Empty art goes straight to Finish without a Feed.
    art.remove_prefix(std::min(piece, art.size()));
  }
  return reader.Finish();
}

// The art's first 24 rows of 80 cells.
PictureCells Top(const Art& art) {
  return PictureWindow(art, 0, nullptr);
}

// Every case is also read in small pieces, so a sequence, a character, a wrap
// or an end-of-file byte cut across two reads is read as the whole.
void ExpectPictures(const std::vector<Case>& cases) {
  // The picture expected is built once for each case and then held against five readings: the
  // whole file and pieces of 1, 2, 3 and 5 bytes. An empty string from Differences means the
  // pictures agree; otherwise its text is shown with the case's name.
  for (const Case& c : cases) {
    PictureCells expected = BlankPicture();
    for (const Placed& p : c.cells)
      expected[CellOffset(p.row, p.col)] = {p.ch, p.attr};
    EXPECT_EQ(Differences(Top(ReadAnsiArt(c.file).art), expected), "") << c.what;
    for (const std::size_t piece : {1u, 2u, 3u, 5u}) {
      EXPECT_EQ(Differences(Top(ReadInPieces(c.file, piece).art), expected), "")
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
  // Tab stops are columns 1, 9, 17 and so on to 73. A at 1 leaves the cursor at 2, one tab takes
  // it to 9 for B, and two more from 10 go to 17 and 25 for C. From column 70 the stops are 73 and
  // then 80, since 81 is off the line. The glyph case uses string literals with the s suffix
  // because a plain one would end at the zero byte.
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
      {"a tab stops at the last column", "\x1b[1;70H\t\t\tX", {{1, 80, 'X', 7}}},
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
      {"a full line wraps at the next glyph", full + "B", then({{2, 1, 'B', 7}})},
  });
}

TEST(AnsiReaderTest, GraphicsAndErasing) {
  // ANSI numbers red 1 and blue 4, the PC the other way round, so 1;31;44 gives foreground 4 + 8
  // for bold and background 1: 0x1C. Reversed, it is 0x41, with the bold showing in neither half
  // until 27 restores it. The 1 after the true colour does not brighten it either. 2J leaves plain
  // blanks although the pen is blue; only the A drawn afterwards has 0x17.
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
      {"256 colours 0-15 are the PC's own", "\x1b[38;5;9;48;5;2mX", {{1, 1, 'X', 0x2C}}},
      {"a true colour is taken whole", "\x1b[38;2;0;0;170;1mX", {{1, 1, 'X', 0x01}}},
      {"colon separators", "\x1b[1:31mX", {{1, 1, 'X', 0x0C}}},
      {"2J starts the art again and homes", "XYZ\n\nW\x1b[44m\x1b[2JA", {{1, 1, 'A', 0x17}}},
      {"EL from the cursor, to it, whole",
       "ABCDE\x1b[1;3H\x1b[K\r\nFGHIJ\x1b[2;3H\x1b[1K\r\nKLM\x1b[2K",
       {{1, 1, 'A', 7}, {1, 2, 'B', 7}, {2, 4, 'I', 7}, {2, 5, 'J', 7}}},
      {"ED from the cursor", "\x1b[23;1HAB\x1b[24;1HCD\x1b[23;2H\x1b[J", {{23, 1, 'A', 7}}},
  });
}

TEST(AnsiReaderTest, SauceGivesWidthIceColoursAndCredits) {
  const ReadArt ice = ReadAnsiArt(WithSauce("\x1b[5;44mX\x1b[0;5mY", 80, kSauceIceColours));
  EXPECT_TRUE(ice.art.hasSauce);
  EXPECT_TRUE(ice.art.iceColours);
  // Blink is the bright background, which iCE art holds.
  EXPECT_EQ(ice.art.cells[0], (console::Cell{'X', 0x97}));
  // 0 clears the blue background and 5 then sets the top bit alone, so black becomes its bright
  // form: 0x87 rather than 0x97.
  EXPECT_EQ(ice.art.cells[1], (console::Cell{'Y', 0x87}));
  EXPECT_TRUE(ice.warnings.empty());

  // The 160 letters fill row 1 exactly and B wraps to row 2. Were the record's width not taken,
  // the same bytes would fill two rows of 80 and put B on a third.
  Art wide = ArtWith(160, 2, {{2, 1, 'B', 7}});
  for (std::size_t col = 0; col < 160; ++col)
    wide.At(0, col) = {'a', 7};
  EXPECT_EQ(ArtDifferences(ReadAnsiArt(WithSauce(std::string(160, 'a') + "B", 160, 0)).art, wide),
            "");

  // A comment block is no part of the art but goes with it; the record of a
  // file of another kind says nothing of the width.
  SauceRecord commented;
  commented.title = "Harbour";
  commented.comments = 1;
  // A comment line is 64 bytes, here 60 letters and 4 blanks, and comes back without the blanks.
  // No end-of-file byte stands before the block, so the art ends after AB only if the block is
  // counted out of its length.
  const std::string comment = "COMNT" + std::string(60, 'c') + "    ";
  const ReadArt withComment = ReadAnsiArt("AB" + comment + SauceBytes(commented));
  EXPECT_EQ(ArtDifferences(withComment.art, ArtWith(80, 1, {{1, 1, 'A', 7}, {1, 2, 'B', 7}})), "");
  EXPECT_EQ(withComment.art.credits.title, "Harbour");
  EXPECT_EQ(withComment.art.credits.comments, std::vector<std::string>{std::string(60, 'c')});
  // A data type other than character data gives tInfo1 another meaning, so its 10 must not become
  // the width. The art stays 80 wide, and the iCE flag is passed over as well.
  SauceRecord bitmap;
  bitmap.dataType = 2;
  bitmap.tInfo1 = 10;
  bitmap.flags = kSauceIceColours;
  const ReadArt notText = ReadAnsiArt(std::string(12, 'x') + "\x1a" + SauceBytes(bitmap));
  EXPECT_EQ(notText.art.width, 80u);
  EXPECT_FALSE(notText.art.iceColours);
}

// What a glyph in the last column does, as the file's makers meant it.
TEST(AnsiReaderTest, WrapAsTheArtWasMadeFor) {
  const std::string full(80, 'a');
  // One character of three bytes and 79 letters make 82 bytes but 80 cells, so the row is full
  // only if characters are counted and not bytes.
  const std::string fullUtf8 = "\u2584" + std::string(79, 'a');
  struct WrapCase {
    std::string what;
    std::string file;
    AnsiWrap wrap;  // kAuto: told by the file
    int rowOfB;
    AnsiWrap told;
  };
  // With DOS wrapping the 80th glyph moves the cursor to row 2 at once, so a line end after it
  // goes on to row 3. A terminal holds the wrap back, and the same line end leads to row 2. ESC [
  // D shows the difference without a line end: under DOS the cursor is already at the left edge of
  // row 2 and stays, while a terminal's is still on row 1 and B lands there.
  for (const WrapCase& c : std::vector<WrapCase>{
           {"CR LF: DOS, a blank row after a full one", full + "\r\nB", AnsiWrap::kAuto, 3,
            AnsiWrap::kDos},
           {"LF alone: a terminal's", full + "\nB", AnsiWrap::kAuto, 2, AnsiWrap::kTerminal},
           {"the first line end decides", "x\r\n" + full + "\nB", AnsiWrap::kAuto, 4,
            AnsiWrap::kDos},
           {"no line end: DOS", full + "\x1b[DB", AnsiWrap::kAuto, 2, AnsiWrap::kDos},
           {"UTF-8: a terminal's", fullUtf8 + "\r\nB", AnsiWrap::kAuto, 2, AnsiWrap::kTerminal},
           {"a SAUCE record: DOS", WithSauce(full + "\nB", 80, 0), AnsiWrap::kAuto, 3,
            AnsiWrap::kDos},
           {"told terminal", full + "\r\nB", AnsiWrap::kTerminal, 2, AnsiWrap::kTerminal},
           {"told DOS", full + "\nB", AnsiWrap::kDos, 3, AnsiWrap::kDos},
           {"a move cancels a terminal's pending wrap", full + "\x1b[DB", AnsiWrap::kTerminal, 1,
            AnsiWrap::kTerminal},
       }) {
    const std::optional<FoundSauce> sauce = FindSauce(c.file);
    const std::string_view art =
        sauce ? std::string_view(c.file).substr(0, sauce->artLength) : std::string_view(c.file);
    // One byte at a time puts CR and LF into separate feeds, so the wrap told by the first line
    // end has to be the same when only its CR has been seen at the end of a piece.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, art.size()}) {
      AnsiArtReader reader(sauce, {.width = {}, .wrap = c.wrap});
      for (std::size_t at = 0; at < art.size(); at += piece)
        reader.Feed(art.substr(at, piece));
      const ReadArt read = reader.Finish();
      // B occurs once in each file, and every art here is 80 wide, so its index gives its row:
      // index 160 is 160 / 80 + 1 = row 3. The ASSERT must come first, as an end iterator would
      // give a row that means nothing.
      const auto b = std::find(read.art.cells.begin(), read.art.cells.end(), console::Cell{'B', 7});
      ASSERT_NE(b, read.art.cells.end()) << c.what;
      EXPECT_EQ(static_cast<int>((b - read.art.cells.begin()) / 80) + 1, c.rowOfB)
          << c.what << ", in pieces of " << piece;
      EXPECT_EQ(read.art.height, static_cast<std::size_t>(c.rowOfB)) << c.what;
      EXPECT_EQ(reader.wrap(), c.told) << c.what;
    }
  }
}

// The cursor may stand past the last column; what is drawn there is lost and
// counted, and the art is never wider than it is said to be.
TEST(AnsiReaderTest, WidthAndCutPositions) {
  struct CutCase {
    std::string what;
    std::string file;
    std::optional<std::size_t> width;
    Art expected;
    std::size_t cut;
  };
  // CUP may go past the last column but CUF may not: X, Y and Z at columns 81 to 83 are lost and
  // counted, while CUF by 200 still draws at 80. A lost glyph does not wrap, so the line end after
  // column 90 leads to row 2. Nor does it make a row: with a width of 4, an X at column 5 leaves
  // art of height 0.
  for (const CutCase& c : std::vector<CutCase>{
           {"CUP past the width is cut, not clamped",
            "AB\x1b[1;81HXYZ",
            {},
            ArtWith(80, 1, {{1, 1, 'A', 7}, {1, 2, 'B', 7}}),
            3},
           {"a line end brings it back",
            "\x1b[1;90HX\r\nY",
            {},
            ArtWith(80, 2, {{2, 1, 'Y', 7}}),
            1},
           {"CUF stops at the last column", "\x1b[200CX", {}, ArtWith(80, 1, {{1, 80, 'X', 7}}), 0},
           {"--width narrows the art", "ABCD", 2,
            ArtWith(2, 2, {{1, 1, 'A', 7}, {1, 2, 'B', 7}, {2, 1, 'C', 7}, {2, 2, 'D', 7}}), 0},
           {"the SAUCE width",
            WithSauce("\x1b[1;132HX\x1b[1;133HY", 132, 0),
            {},
            ArtWith(132, 1, {{1, 132, 'X', 7}}),
            1},
           {"--width wins over the record", WithSauce("\x1b[1;5HX", 132, 0), 4, BlankArt(4, 0), 1},
           {"a tall art", "\x1b[300;1HZ", {}, ArtWith(80, 300, {{300, 1, 'Z', 7}}), 0},
       }) {
    const ReadArt read = ReadAnsiArt(c.file, {.width = c.width});
    EXPECT_EQ(ArtDifferences(read.art, c.expected), "") << c.what;
    std::vector<std::string> cutWarning;
    if (c.cut > 0) {
      cutWarning.push_back(Counted(c.cut, "cell", "cells") + " drawn past column " +
                           std::to_string(c.expected.width) + ", the art's last, cut");
    }
    EXPECT_EQ(read.warnings, cutWarning) << c.what;
  }
  // More cells than are read is refused, not held.
  EXPECT_THROW(ReadAnsiArt("\x1b[200001;1HA"), FormatError);
  // 200000 rows of 80 are 16000000 cells, the most accepted here; one row more, at 16000080, is
  // refused above.
  EXPECT_EQ(ReadAnsiArt("\x1b[200000;1HA").art.height, 200000u);
}

// A window of rows is all that is held: art of any height is measured, and
// the window keeps the rows the art reaches, drawn on or not.
TEST(AnsiReaderTest, OnlyAWindowOfRowsIsKept) {
  const std::string file = "top\x1b[5;1Hfive\x1b[299999;3Hdeep\x1b[300000;1H\x1b[44m\x1b[K";
  ASSERT_THROW(ReadAnsiArt(file), FormatError);  // 24 million cells, whole

  // firstRow counts from 0, so 4 makes the file's row 5 the window's first. The window has its
  // full 24 rows although 23 of them are blank, because the art reaches beyond them.
  const ReadArt window = ReadAnsiArt(file, {.width = {}, .firstRow = 4, .rows = 24});
  Art expected = ArtWith(80, 24, {{1, 1, 'f', 7}, {1, 2, 'i', 7}, {1, 3, 'v', 7}, {1, 4, 'e', 7}});
  EXPECT_EQ(ArtDifferences(window.art, expected), "");
  EXPECT_EQ(window.art.firstRow, 4u);
  EXPECT_EQ(window.art.wholeHeight, 300000u);
  for (const std::size_t piece : {1u, 7u}) {
    EXPECT_EQ(
        ArtDifferences(ReadInPieces(file, piece, {.width = {}, .firstRow = 4, .rows = 24}).art,
                       expected),
        "");
  }
  // The bottom, with its erase in the pen's colour, and a window past the end.
  const ReadArt bottom = ReadAnsiArt(file, {.width = {}, .firstRow = 299998, .rows = 5});
  // The window starts at row 299999 and asks for 5 rows, but the art ends at 300000, so 2 remain.
  // The last holds nothing but erased cells and still counts; unlike 2J, the erase to the line's
  // end takes the pen's blue background.
  Art last = ArtWith(80, 2, {{1, 3, 'd', 7}, {1, 4, 'e', 7}, {1, 5, 'e', 7}, {1, 6, 'p', 7}});
  for (std::size_t col = 0; col < 80; ++col)
    last.At(1, col) = {' ', 0x17};
  EXPECT_EQ(ArtDifferences(bottom.art, last), "");
  EXPECT_EQ(ReadAnsiArt(file, {.width = {}, .firstRow = 400000, .rows = 5}).art.height, 0u);
  // A picture of the top says what it cut of the whole.
  std::vector<std::string> warnings;
  PictureWindow(ReadAnsiArt(file, {.width = {}, .firstRow = 0, .rows = 24}).art, 0, &warnings);
  EXPECT_EQ(warnings, std::vector<std::string>{
                          "a picture holds 80 x 24 cells: rows 1-24 and columns 1-80 of the 80 x "
                          "300000 art are kept, 299976 rows and 0 columns cut"});
}

TEST(AnsiReaderTest, ColoursBeyondThePcsAreMatched) {
  struct ColourCase {
    std::string what;
    std::string file;
    bool ice;
    std::uint8_t attr;
    bool matched;
  };
  // Colour 236 is the grey 8 + 4 x 10 = 48, which is 37 from dark grey's 85 and 48 from black. Any
  // 24-bit colour counts as matched, even 0, 0, 170, which is the PC's blue exactly; of the 256
  // colours, 0 to 15 do not count. Without iCE colours a background has 8 choices, so light yellow
  // becomes light grey, 0x77; with them it is 0xE7.
  for (const ColourCase& c : std::vector<ColourCase>{
           {"256: the cube's red is the PC's red", "\x1b[38;5;196mX", false, 0x04, true},
           {"256: a dark grey", "\x1b[38;5;240mX", false, 0x08, true},
           {"256: white of the cube", "\x1b[38;5;231mX", false, 0x0F, true},
           {"256: the grey ramp starts at 8, nearer dark grey than black", "\x1b[38;5;236mX", false,
            0x08, true},
           // Plain RGB distance would take cyan; redmean weighs blue up where red is low.
           {"256: azure is bright blue by redmean", "\x1b[38;5;33mX", false, 0x09, true},
           {"24-bit pink is bright magenta by redmean", "\x1b[38;2;255;135;175mX", false, 0x0D,
            true},
           {"24-bit foreground, bright", "\x1b[38;2;80;255;80mX", false, 0x0A, true},
           {"24-bit background: of 8 without iCE", "\x1b[48;2;255;255;80mX", false, 0x77, true},
           {"24-bit background: of 16 with iCE", "\x1b[48;2;255;255;80mX", true, 0xE7, true},
           {"ESC [ 1;R;G;B t sets the foreground", "\x1b[1;0;0;170tX", false, 0x01, true},
           {"ESC [ 0;R;G;B t sets the background", "\x1b[0;170;0;0tX", false, 0x47, true},
           {"xterm's 12 is the PC's bright blue, no match", "\x1b[38;5;12mX", false, 0x09, false},
           {"overwritten cells are not counted", "\x1b[38;5;196mX\x1b[0m\rY", false, 0x07, false},
       }) {
    const ReadArt read = ReadAnsiArt(c.ice ? WithSauce(c.file, 80, kSauceIceColours) : c.file);
    ASSERT_FALSE(read.art.cells.empty()) << c.what;
    EXPECT_EQ(static_cast<int>(read.art.cells[0].attr), static_cast<int>(c.attr)) << c.what;
    std::vector<std::string> warning;
    // Every file leaves one cell visible, so the count is 1 or there is no warning. It is taken
    // from the finished art: the X that Y overwrites is not in it.
    if (c.matched) {
      warning.push_back("1 cell in 256-colour or 24-bit colours shown in the nearest PC colour");
    }
    EXPECT_EQ(read.warnings, warning) << c.what;
  }
}

TEST(AnsiReaderTest, Encodings) {
  SauceRecord vga;
  vga.fontName = "IBM VGA";
  // Each of the three takes three bytes in UTF-8. Read as code page 437 the nine bytes are nine
  // glyphs, of which the cases list the first three.
  const std::string blocks = "\u2584\u2588\u263A";  // three glyphs of code page 437
  struct EncodingCase {
    std::string what;
    std::string file;
    AnsiEncoding encoding;
    std::vector<std::uint8_t> glyphs;
    std::size_t replaced;
    AnsiEncoding told;
  };
  for (const EncodingCase& c : std::vector<EncodingCase>{
           {"valid UTF-8 with characters of two bytes and more",
            blocks,
            AnsiEncoding::kAuto,
            {220, 219, 1},
            0,
            AnsiEncoding::kUtf8},
           {"a character without a code page 437 form",
            "a\u4e2db\U0001F600",
            AnsiEncoding::kAuto,
            {'a', '?', 'b', '?'},
            2,
            AnsiEncoding::kUtf8},
           {"bytes that are not UTF-8: code page 437",
            "\xdb\xdb\xe2\x96",
            AnsiEncoding::kAuto,
            {0xDB, 0xDB, 0xE2, 0x96},
            0,
            AnsiEncoding::kCp437},
           {"a UTF-8 character beside a byte that is not UTF-8: code page 437",
            "\u2584\xdb"
            "a",
            AnsiEncoding::kAuto,
            {0xE2, 0x96, 0x84, 0xDB, 'a'},
            0,
            AnsiEncoding::kCp437},
           {"ASCII alone", "ab", AnsiEncoding::kAuto, {'a', 'b'}, 0, AnsiEncoding::kCp437},
           {"a record naming a font: code page 437",
            blocks + "\x1a" + SauceBytes(vga),
            AnsiEncoding::kAuto,
            {0xE2, 0x96, 0x84},
            0,
            AnsiEncoding::kCp437},
           {"told code page 437",
            blocks,
            AnsiEncoding::kCp437,
            {0xE2, 0x96, 0x84},
            0,
            AnsiEncoding::kCp437},
           {"told UTF-8, a broken character replaced",
            "\xdb"
            "a",
            AnsiEncoding::kUtf8,
            {'?', 'a'},
            1,
            AnsiEncoding::kUtf8},
           {"a control's glyph form is a glyph, not the control",
            "\u266a\u25d8X",
            AnsiEncoding::kAuto,
            {13, 8, 'X'},
            0,
            AnsiEncoding::kUtf8},
       }) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, c.file.size()}) {
      const ReadArt read = ReadInPieces(c.file, piece, {.width = {}, .encoding = c.encoding});
      std::vector<std::uint8_t> glyphs;
      // Only as many cells are compared as the case lists, since the rest of the row is blank. Art
      // with fewer cells gives a shorter list and fails the comparison instead of being read past
      // its end.
      for (std::size_t i = 0; i < c.glyphs.size() && i < read.art.cells.size(); ++i)
        glyphs.push_back(read.art.cells[i].ch);
      EXPECT_EQ(glyphs, c.glyphs) << c.what << ", in pieces of " << piece;
      std::vector<std::string> warning;
      if (c.replaced > 0) {
        warning.push_back(Counted(c.replaced, "character", "characters") +
                          " without a code page 437 form read as '?'");
      }
      EXPECT_EQ(read.warnings, warning) << c.what;
    }
    // ReadInPieces returns the art but not its reader, so a second reader is run to ask which
    // encoding was settled on. It is asked after Finish, when the whole file has been seen.
    const std::optional<FoundSauce> sauce = FindSauce(c.file);
    AnsiArtReader reader(sauce, {.width = {}, .encoding = c.encoding});
    reader.Feed(sauce ? std::string_view(c.file).substr(0, sauce->artLength) : c.file);
    reader.Finish();
    EXPECT_EQ(reader.encoding(), c.told) << c.what;
  }
  // Only the first bytes decide: a file whose first 64 KiB are UTF-8 stays
  // UTF-8 after them.
  std::string late = "\u2588" + std::string(AnsiArtReader::kDecidedWithin, 'a') + "\xdb";
  // The stray byte lies beyond the first kDecidedWithin bytes, so it comes too late to change the
  // encoding and is replaced. Had it counted, the block would have been read as three glyphs, the
  // first 0xE2 and not 219.
  const ReadArt read = ReadAnsiArt(late);
  EXPECT_EQ(read.art.cells[0].ch, 219);
  EXPECT_EQ(read.warnings,
            std::vector<std::string>{"1 character without a code page 437 form read as '?'"});
}

TEST(AnsiReaderTest, BrokenAndTruncatedFiles) {
  // 26 digits are more than a 64-bit integer holds, so a parameter summed up without a limit would
  // overflow.
  const std::string huge = "99999999999999999999999999";
  const std::string sauceOnly = SauceBytes(SauceRecord{});
  // The byte 0x82 ends its sequence without the red being set and is drawn in column 1, X follows
  // in column 2, and the CR inside the next broken sequence still returns, so Y replaces the first
  // glyph. In the huge CUP case both letters stand past the last column as well as far down, so
  // they are cut and no rows have to be held for them.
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
      {"unknown finals are skipped", "\x1b[2;255tA\x1b[5nB", {{1, 1, 'A', 7}, {1, 2, 'B', 7}}},
      {"huge parameters saturate",
       "\x1b[" + huge + "CX\x1b[" + huge + "DY\x1b[" + huge + "AZ\x1b[" + huge + "m",
       {{1, 80, 'X', 7}, {2, 1, 'Y', 7}, {1, 2, 'Z', 7}}},
      {"a huge CUP goes below the picture",
       "\x1b[" + huge + ";" + huge + "HA\x1b[" + huge + "BB",
       {}},
      {"moves off the edges stop at them",
       "\x1b[0;0HA\x1b[3;3H\x1b[9DC\x1b[9AD",
       {{1, 1, 'A', 7}, {1, 2, 'D', 7}, {3, 1, 'C', 7}}},
      {"many parameters",
       "\x1b[" +
           [] {
             // 10000 times bold makes 20000 bytes of parameters. The 31 after them must still take
             // effect, giving bright red, so no parameter may be dropped for its place in the
             // list.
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
  // Here the column is 1, so the glyph would count as art and its row would have to be held: the
  // file is refused, where the huge CUP above was merely cut.
  EXPECT_THROW(ReadAnsiArt("\x1b[" + huge + ";1HA"), FormatError);
}

// Every piece of art comes back from its ANSI-art file but for the glyphs the
// file cannot hold: blinking and bright colours, iCE colours, full rows and
// empty ones, at any size, whichever way a reader wraps.
TEST(AnsiReaderTest, WrittenArtReadsBack) {
  // The seed is fixed and the generator's raw numbers are used, so the art named by its index in a
  // failure is the same on every run.
  std::mt19937 random(20240229);
  std::vector<Art> arts;
  arts.push_back(BlankArt(80, 24));
  Art allFull = BlankArt(80, 24);
  // 3 and 256 share no factor, so the 1920 cells go through all 768 pairs of the three shades and
  // the 256 attributes.
  for (std::size_t i = 0; i < allFull.cells.size(); ++i) {
    allFull.cells[i] = {static_cast<std::uint8_t>(0xB0 + i % 3),
                        static_cast<std::uint8_t>(i % 256)};
  }
  arts.push_back(allFull);
  // Full rows between empty ones, and a last row that fills only its end.
  Art striped = BlankArt(80, 24);
  for (std::size_t row = 0; row < 24; row += 3) {
    for (std::size_t col = 0; col < 80; ++col)
      striped.At(row, col) = {'#', 0x9F};
  }
  striped.At(23, 79) = {'!', 0x8E};
  arts.push_back(striped);
  // The remainders mix the properties: n = 0 and 15 are both 132 wide and 200 high. iCE art falls
  // on n = 1, 5, 9 and so on, all odd, so it is always dense; the sparse art has even n and fills
  // about a quarter of its cells.
  for (int n = 0; n < 30; ++n) {
    const std::size_t width = n % 3 == 0 ? 132 : 80;
    const std::size_t height = n % 5 == 0 ? 200 : 25;
    Art art = BlankArt(width, height);
    art.iceColours = n % 4 == 1;
    // Sparse art keeps blanks in 7 on 0 at row ends, where the file leaves
    // them out.
    const bool sparse = n % 2 == 0;
    for (console::Cell& cell : art.cells) {
      if (sparse && random() % 4 != 0) continue;
      std::uint8_t glyph = 0;
      // A control byte would act on the cursor instead of being drawn and could not come back, so
      // the draw is repeated until it gives a glyph.
      do {
        glyph = static_cast<std::uint8_t>(random() % 256);
      } while (IsAnsiControl(glyph));
      cell = {glyph, static_cast<std::uint8_t>(random() % 256)};
    }
    arts.push_back(art);
  }
  for (std::size_t i = 0; i < arts.size(); ++i) {
    const WrittenArt file = WriteAnsiArt(arts[i]);
    ASSERT_TRUE(file.warnings.empty());
    for (const AnsiWrap wrap : {AnsiWrap::kAuto, AnsiWrap::kTerminal}) {
      // The width is left open, so art 132 wide reads back only if the file itself states its
      // width. Reading once as a terminal checks that the row ends written do not rely on DOS
      // wrapping.
      const ReadArt read = ReadAnsiArt(file.bytes, {.width = {}, .wrap = wrap});
      EXPECT_EQ(ArtDifferences(read.art, arts[i]), "") << "art " << i;
      EXPECT_EQ(read.art.iceColours, arts[i].iceColours) << "art " << i;
      EXPECT_TRUE(read.warnings.empty()) << "art " << i;
    }
  }
}

TEST(AnsiReaderTest, OverLongSequencesAreIgnoredInAnyPieces) {
  // The body starts at offset 3, after A, ESC and [, so pieces of 65536, 65537 and 65539 bytes cut
  // it after 65533, 65534 and 65536 of its digits, on both sides of the bound. The 31 at the end
  // of the first sequence must be dropped with the rest, which is why B keeps 0x07, and the short
  // sequence before D shows that the reader has recovered.
  const std::string longBody(70000, '1');
  const std::string file = "A\x1b[" + longBody + ";31mB\x1b[" + longBody + "xC\x1b[31mD";
  const Art expected =
      ArtWith(80, 1, {{1, 1, 'A', 0x07}, {1, 2, 'B', 0x07}, {1, 3, 'C', 0x07}, {1, 4, 'D', 0x04}});
  EXPECT_EQ(ArtDifferences(ReadAnsiArt(file).art, expected), "");
  for (const std::size_t piece : {1u, 7u, 65536u, 65537u, 65539u}) {
    EXPECT_EQ(ArtDifferences(ReadInPieces(file, piece).art, expected), "") << piece;
  }
  // Just within the bound a sequence still acts.
  const std::string within = "\x1b[" + std::string(65534, '0') + "31mE";
  // 65534 zeros and 31 are 65536 parameter bytes with the value 31, so E is red. In pieces of 1000
  // the sequence is gathered over 66 feeds.
  EXPECT_EQ(ReadInPieces(within, 1000).art.cells[0], (console::Cell{'E', 0x04}));
}

TEST(AnsiReaderTest, TheEndOfFileByteEndsTheStream) {
  AnsiArtReader reader(std::nullopt, {});
  // The colour sequence is cut inside its number: 3 and 1 must join to 31 for C to be red. The
  // end-of-file byte comes in the second feed, so the reader has not ended before it, and the
  // third feed must leave no trace in the art.
  reader.Feed("AB\x1b[3");
  EXPECT_FALSE(reader.ended());
  reader.Feed("1mC\x1a");
  EXPECT_TRUE(reader.ended());
  reader.Feed("DEF");
  const Art art = reader.Finish().art;
  EXPECT_EQ(ArtDifferences(art, ArtWith(80, 1, {{1, 1, 'A', 7}, {1, 2, 'B', 7}, {1, 3, 'C', 4}})),
            "");
  EXPECT_FALSE(art.hasSauce);
}

}  // namespace
}  // namespace glyphsmith::art
