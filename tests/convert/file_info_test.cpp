/*
 * Checks how a file is recognised, measured and described, using small files built in memory, so
 * nothing is read from disk. The first test runs DescribeFile over a table of names and bytes and
 * compares the kind, the evidence that settled it, the size and the byte count. The later tests
 * pass its result on to FileInfoText and compare the printed lines, mostly character for
 * character, so a change of wording or column width there must be made here too.
 */
#include "convert/file_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "art/bin_format.h"
#include "art/picture_cells.h"
#include "art/sauce_fixture.h"
#include "art/xbin_format.h"
#include "files/picture_file.h"

namespace glyphsmith::convert {

using namespace art;
namespace {

using namespace std::string_literals;

// A blank picture in its saved form. It carries no SAUCE record, so the table can show it being
// known by shape alone, even under the name "picture.ans".
std::string Picture() {
  return PictureFileBytes(LayersFromCells(BlankPicture()));
}

// A saved picture whose first cell has the colours given, stored as codes
// the way the editor stores them; a colour may be out of its range.
std::string PictureColoured(int foreground, int background) {
  // The saved layers lie 1922 bytes apart, 80 x 24 = 1920 cells and two bytes more. The first
  // cell's foreground is therefore at offset 1922 and its background at 3844. One bad code in
  // either place is enough to make the whole file unknown.
  std::string file = Picture();
  file[1920 + 2] = static_cast<char>(kPictureColourBase + foreground);
  file[2 * (1920 + 2)] = static_cast<char>(kPictureColourBase + background);
  return file;
}

TEST(FileInfoTest, KindAndSize) {
  // Width and height are little-endian: 64 00 is 100 and 20 00 is 32. The s suffix is needed
  // because the header holds zero bytes, at which a plain literal would end.
  const std::string xbinHeader = "XBIN\x1a\x64\x00\x20\x00\x10\x00"s;
  struct Case {
    std::string name;
    std::string file;
    FileKind kind;
    KnownBy by;
    // Empty where no size can be told, which is expected to differ from a size of zero.
    std::optional<std::size_t> width;
    std::optional<std::size_t> height;
  };
  // The rows also fix which evidence wins: a header over a record, a record over the extension,
  // and a picture's shape over the extension. Heights of binary kinds follow from the byte count
  // at two bytes a cell: 640 bytes at 160 columns (FileType 80, doubled) make 2 rows, and 800
  // bytes at the default 80 make 5. The .adf row has 4289 bytes before its cells, so only the last
  // 320 count, again 2 rows. For ANSI and Avatar the lowest row the cursor moves to and draws on
  // sets the height.
  for (const Case& c : std::vector<Case>{
           // The header wins over a record that says ANSI.
           {"art.ans", xbinHeader + SauceTail({.dataType = 1}), FileKind::kXBin,
            KnownBy::kXBinHeader, 100, 32},
           {"art", "\x1b[31mred\r\n\x1b[30;1Hlow" + SauceTail({.dataType = 1, .fileType = 1}),
            FileKind::kAnsiArt, KnownBy::kSauceDataType, 80, 30},
           {"art.xb", std::string(640, 'x') + SauceTail({.dataType = 5, .fileType = 80}),
            FileKind::kBin, KnownBy::kSauceDataType, 160, 2},
           // A record of XBin on a file without the header: the size is unknown.
           {"art.bin", "junk" + SauceTail({.dataType = 6}), FileKind::kXBin,
            KnownBy::kSauceDataType, std::nullopt, std::nullopt},
           {"picture.ans", Picture(), FileKind::kPicture, KnownBy::kShape, 80, 24},
           {"old.ANS", "\x1b[2;3Hx", FileKind::kAnsiArt, KnownBy::kExtension, 80, 2},
           {"readme.nfo", "a\r\nb", FileKind::kAnsiArt, KnownBy::kExtension, 80, 2},
           {"FILE_ID.DIZ", "x", FileKind::kAnsiArt, KnownBy::kExtension, 80, 1},
           {"art.ansi", "x", FileKind::kAnsiArt, KnownBy::kExtension, 80, 1},
           {"art.asc", "x", FileKind::kAnsiArt, KnownBy::kExtension, 80, 1},
           {"art.gsm", "short", FileKind::kPicture, KnownBy::kExtension, 80, 24},
           {"dir.x/art.bin", std::string(800, 'b'), FileKind::kBin, KnownBy::kExtension, 80, 5},
           // The editor saves foregrounds 0-31 and backgrounds 0-7, and nothing else.
           {"top.doc", PictureColoured(31, 7), FileKind::kPicture, KnownBy::kShape, 80, 24},
           {"below.doc", PictureColoured(-3, 0), FileKind::kUnknown, KnownBy::kNothing,
            std::nullopt, std::nullopt},
           {"fore.doc", PictureColoured(32, 0), FileKind::kUnknown, KnownBy::kNothing, std::nullopt,
            std::nullopt},
           {"bright.doc", PictureColoured(0, 8), FileKind::kUnknown, KnownBy::kNothing,
            std::nullopt, std::nullopt},
           {"brightest.doc", PictureColoured(0, 15), FileKind::kUnknown, KnownBy::kNothing,
            std::nullopt, std::nullopt},
           {"notes.txt", "a\r\nb", FileKind::kText, KnownBy::kExtension, 80, 2},
           // The scene's other formats: by a header, a record's FileType, a name.
           {"art.ans", "\x18TUNDRA24ab" + SauceTail({.dataType = 1, .fileType = 1}),
            FileKind::kTundra, KnownBy::kHeader, 80, 1},
           {"art", "@X1Fa" + SauceTail({.dataType = 1, .fileType = 4}), FileKind::kPcBoard,
            KnownBy::kSauceDataType, 80, 1},
           {"art", "\x16\x08\x03\x01z" + SauceTail({.dataType = 1, .fileType = 5}),
            FileKind::kAvatar, KnownBy::kSauceDataType, 80, 3},
           {"art.adf", "\x01" + std::string(4288, '\0') + std::string(320, 'x'), FileKind::kArtworx,
            KnownBy::kExtension, 80, 2},
           {".bin", "", FileKind::kUnknown, KnownBy::kNothing, std::nullopt, std::nullopt},
       }) {
    const FileInfo info = DescribeFile(c.name, c.file);
    EXPECT_EQ(info.kind, c.kind) << c.name;
    EXPECT_EQ(info.knownBy, c.by) << c.name;
    EXPECT_EQ(info.width, c.width) << c.name;
    EXPECT_EQ(info.height, c.height) << c.name;
    // The count takes in the SAUCE tail, not just the art.
    EXPECT_EQ(info.bytes, c.file.size()) << c.name;
  }
  // What the art draws and what its record says are told apart.
  const FileInfo tall = DescribeFile(
      "tall.ans",
      "\x1b[30;1Hx" + SauceTail({.dataType = 1, .fileType = 1, .tInfo1 = 80, .tInfo2 = 25}));
  // The three lines are 59, 42 and 43 characters long, 144 together; rewording any of them means
  // changing this length as well.
  EXPECT_EQ(FileInfoText(tall).substr(0, 144),
            "Kind:            ANSI art (by its SAUCE record's DataType)\n"
            "Size:            80 x 30 cells (as drawn)\n"
            "SAUCE size:      80 x 25 cells (as stated)\n");
}

// Every field, the comment lines, and the file's text through the code page
// table: an ESC in the title shows as its glyph, never as a control.
TEST(FileInfoTest, TextShowsEveryField) {
  // 3851 is the 11-byte XBin header plus 1920 cells of two bytes. Cutting there drops whatever the
  // writer puts after the cells, so the tail added here is the only one.
  const std::string file = WriteXBin(ArtFromPicture(BlankPicture())).bytes.substr(0, 3851) +
                           SauceTail({.title = "Caf\x82 \x1b[2J",
                                      .author = "me",
                                      .group = "club",
                                      .fileSize = 3851,
                                      .dataType = 6,
                                      .tInfo1 = 80,
                                      .tInfo2 = 24,
                                      .flags = 1,
                                      .font = "IBM VGA",
                                      .comments = {"first line", "second"}});
  // The tail adds 262 bytes to the 3851, giving 4113: an end-of-file byte, 5 for the comment
  // block's mark, two comments of 64 and the record's 128. Byte 82 in the title is é in code page
  // 437, and the ESC comes out as a left arrow.
  EXPECT_EQ(FileInfoText(DescribeFile("x", file)),
            "Kind:            XBin (by its XBin header)\n"
            "Size:            80 x 24 cells (as drawn)\n"
            "SAUCE size:      80 x 24 cells (as stated)\n"
            "Palette:         the PC's\n"
            "Font:            none of its own (code page 437)\n"
            "Bytes:           4113\n"
            "SAUCE Title:     Caf\u00e9 \u2190[2J\n"
            "SAUCE Author:    me\n"
            "SAUCE Group:     club\n"
            "SAUCE Date:      20240229\n"
            "SAUCE FileSize:  3851\n"
            "SAUCE DataType:  6 (XBin)\n"
            "SAUCE FileType:  0\n"
            "SAUCE TInfo1:    80\n"
            "SAUCE TInfo2:    24\n"
            "SAUCE TInfo3:    0\n"
            "SAUCE TInfo4:    0\n"
            "SAUCE Comments:  2\n"
            "SAUCE TFlags:    0x01\n"
            "SAUCE TInfoS:    IBM VGA\n"
            "SAUCE Comment:   first line\n"
            "SAUCE Comment:   second\n");

  // For character data TFlags bit 0 is the iCE flag.
  const std::string text = FileInfoText(DescribeFile(
      "x.bin", std::string(3840, ' ') + SauceTail({.dataType = 5, .fileType = 40, .flags = 1})));
  // FileType 40 stands for 80 columns, and such a record states no height, so only columns are
  // shown as stated. The 3840 bytes give 24 rows. Matching from the start also proves that no
  // palette or font line comes before the byte count.
  EXPECT_TRUE(
      text.starts_with("Kind:            .bin (by its SAUCE record's DataType)\n"
                       "Size:            80 x 24 cells (as drawn)\n"
                       "SAUCE size:      80 columns (as stated)\n"
                       "Bytes:           3969\n"))
      << text;
  EXPECT_NE(text.find("\nSAUCE TFlags:    0x01 (iCE colours)\n"), std::string::npos) << text;
  // With neither a kind nor a record, the size line is left out rather than shown empty.
  EXPECT_EQ(FileInfoText(DescribeFile("notes", "hello")),
            "Kind:            unknown\n"
            "Bytes:           5\n"
            "SAUCE:           none\n");
}

// A DataType is named only where the SAUCE list names it.
TEST(FileInfoTest, DataTypesPastTheNamedOnesAreNumbersOnly) {
  // 8 is the last type with a name and 9 the first without; 0 and 255 are the ends of the byte's
  // range.
  for (const auto& [type, shown] : std::vector<std::pair<std::uint8_t, std::string>>{
           {0, "0 (None)"}, {8, "8 (Executable)"}, {9, "9"}, {255, "255"}}) {
    const std::string text = FileInfoText(DescribeFile("x", SauceTail({.dataType = type})));
    // The newline at the end matters: without it, "9" would also match a line that went on to add
    // a name.
    EXPECT_NE(text.find("\nSAUCE DataType:  " + shown + "\n"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace glyphsmith::convert
