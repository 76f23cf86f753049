#include "art/ansi_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "art/picture_fixture.h"
#include "convert/png_pixels.h"
#include "convert/png_renderer.h"

namespace glyphsmith::art {

using namespace convert;
namespace {

using namespace std::string_literals;

// The picture as art credited as every record here is.
Art Credited(const PictureCells& cells) {
  Art art = ArtFromPicture(cells);
  art.credits.title = "Title";
  art.credits.author = "Author";
  art.credits.group = "Group";
  art.credits.date = "20240229";
  return art;
}

std::string Sauce(std::uint32_t fileSize) {
  std::string sauce = "SAUCE00";
  sauce += "Title" + std::string(30, ' ');
  sauce += "Author" + std::string(14, ' ');
  sauce += "Group" + std::string(15, ' ');
  sauce += "20240229";
  for (int i = 0; i < 4; ++i)
    sauce += static_cast<char>((fileSize >> (8 * i)) & 0xFF);
  sauce += "\x01\x01"s;          // Character, ANSi
  sauce += "\x50\x00\x18\x00"s;  // 80 columns, 24 lines
  sauce += "\x00\x00\x00\x00"s;  // TInfo3, TInfo4
  sauce += "\x00\x00"s;          // no comments, no flags
  sauce += "IBM VGA" + std::string(15, '\0');
  return sauce;
}

TEST(AnsiWriterTest, GoldenFile) {
  PictureCells cells = PictureWith({
      {1, 1, 'A', 0x9C},  // blinking bright red on blue
      {1, 2, 'b', 0x07},
      {4, 80, 'Z', 0x70},
      {5, 3, 13, 0x07},   // a carriage return glyph
      {6, 1, ' ', 0x04},  // looks blank but is red: kept
      {24, 1, 0xB1, 0x0F},
  });
  for (int col = 1; col <= 80; ++col)
    cells[CellOffset(2, col)] = {'=', 0x07};

  const WrittenArt file = WriteAnsiArt(Credited(cells));

  std::string art = "\x1b[0m";
  art += "\x1b[0;1;5;31;44mA\x1b[0;37;40mb\r\n";
  art += std::string(80, '=');                     // full: no line end
  art += " \r\n";                                  // so the empty row after it starts with a glyph
  art += std::string(79, ' ') + "\x1b[0;30;47mZ";  // full again
  art += "\x1b[0;37;40m   \r\n";                   // the 13 is a blank
  art += "\x1b[0;31;40m \x1b[0m\r\n";
  for (int row = 7; row <= 23; ++row)
    art += "\r\n";
  art += "\x1b[0;1;37;40m\xb1\x1b[0m\r\n";
  EXPECT_EQ(file.bytes, art + "\x1a" + Sauce(static_cast<std::uint32_t>(art.size())));
  EXPECT_EQ(file.warnings,
            std::vector<std::string>{
                "glyphs that ANSI viewers take as controls are written as blanks at (5,3)"});
}

TEST(AnsiWriterTest, ControlGlyphsAreBlankedAndNamed) {
  PictureCells cells = BlankPicture();
  for (int code = 0; code < 32; ++code) {
    cells[static_cast<std::size_t>(code)] = {static_cast<std::uint8_t>(code), 0x07};
  }
  const WrittenArt file = WriteAnsiArt(Credited(cells));
  EXPECT_EQ(file.warnings, std::vector<std::string>{
                               "glyphs that ANSI viewers take as controls are written as blanks "
                               "at (1,8) (1,9) (1,10) (1,11) (1,13) (1,14) (1,27) (1,28)"});
  const std::string art = file.bytes.substr(0, file.bytes.find('\x1a'));
  std::string row1 = "\x1b[0m"s + "\0\1\2\3\4\5\6"s + "    " + "\x0b" + "  " +
                     "\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19" + "  " +
                     "\x1c\x1d\x1e\x1f" + "\r\n";
  EXPECT_EQ(art.substr(0, row1.size()), row1);
}

// The renderer the ANSI-art archives use reads the file as the picture: the
// same pixels as the picture drawn from its cells, so no line is doubled
// after a full row and no colour is lost.
TEST(AnsiWriterTest, ArchiveRendererShowsThePicture) {
  PictureCells cells = BlankPicture();
  for (int col = 1; col <= 80; ++col) {
    cells[CellOffset(1, col)] = {static_cast<std::uint8_t>('0' + col % 10),
                                 static_cast<std::uint8_t>(col)};
    cells[CellOffset(3, col)] = {0xDC, static_cast<std::uint8_t>(0x80 + col)};
    cells[CellOffset(24, col)] = {'#', 0x4E};
  }
  cells[CellOffset(7, 40)] = {0x02, 0x1F};
  cells[CellOffset(12, 1)] = {0xC4, 0x3A};

  const WrittenArt file = WriteAnsiArt(Credited(cells));
  const DecodedPng fromAnsi = DecodePng(RenderAnsiWithAnsilove(file.bytes));
  const DecodedPng fromCells = DecodePng(RenderPng(ArtFromPicture(cells), {}));
  ASSERT_EQ(fromAnsi.width, 640u);
  ASSERT_EQ(fromAnsi.height, 384u);
  EXPECT_TRUE(fromAnsi.rgb == fromCells.rgb);
}

}  // namespace
}  // namespace glyphsmith::art
