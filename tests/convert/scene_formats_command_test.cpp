// The scene's formats through the command, on real files: any of them to
// any, what each keeps of a palette and a font, and what it says it lost.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "art/artworx_format.h"
#include "art/palette.h"
#include "art/picture_fixture.h"
#include "art/xbin_format.h"
#include "convert/convert_command.h"
#include "convert/png_pixels.h"
#include "convert/png_renderer.h"
#include "convert/scratch_folder.h"

namespace glyphsmith::convert {

using namespace art;
namespace {

using namespace std::string_literals;

class SceneFormatsCommandTest : public ScratchFolderTest {
 protected:
  // Art of 80 x 3 with every attribute but those of bit 7, which Avatar and
  // PCBoard read as blink and the others as a bright background.
  static Art Sample() {
    Art art = BlankArt(80, 3);
    for (std::size_t i = 0; i < art.cells.size(); ++i)
      art.cells[i] = {static_cast<std::uint8_t>('A' + i % 26), static_cast<std::uint8_t>(i % 128)};
    return art;
  }

  // The art as an XBin file in the folder, with its own palette and font.
  std::string OwnLooksXBin() const {
    Art art = Sample();
    art.palette = kPcPalette;
    (*art.palette)[4] = 0xFF8200;  // levels 63, 32, 0 widened
    art.font = std::string(4096, '\x81');
    Put(Path("own.xb"), WriteXBin(art).bytes);
    return Path("own.xb");
  }
};

// Every writer's file reads back as the cells written, by its content or
// its name alone.
TEST_F(SceneFormatsCommandTest, EveryFormatToEvery) {
  Put(Path("start.xb"), WriteXBin(Sample()).bytes);
  const std::vector<std::string> extensions = {"adf", "idf", "tnd", "pcb", "avt", "xb"};
  for (const std::string& from : extensions) {
    const ConvertResult there = Convert({Path("start.xb"), Path("a." + from)});
    ASSERT_EQ(there.status, kStatusDone) << from << ": " << there.err;
    for (const std::string& to : extensions) {
      const std::string out = Path(from + "-to-" + to + ".xb");
      const ConvertResult back = Convert({Path("a." + from), Path("b." + to)});
      ASSERT_EQ(back.status, kStatusDone) << from << " to " << to << ": " << back.err;
      ASSERT_EQ(Convert({Path("b." + to), out}).status, kStatusDone);
      const ReadArt read = ReadXBin(Slurp(out));
      EXPECT_EQ(ArtDifferences(read.art, Sample()), "") << from << " to " << to;
      EXPECT_FALSE(read.art.palette.has_value()) << from << " to " << to;
      EXPECT_TRUE(read.art.font.empty()) << "the PC's font is not the art's own";
    }
  }
}

// A palette and font go where the output holds them, and a warning says
// where it does not; to-png draws them.
TEST_F(SceneFormatsCommandTest, PaletteAndFontGoWhereTheyCan) {
  const std::string xbin = OwnLooksXBin();
  for (const std::string keeps : {"adf", "idf"}) {
    const ConvertResult result = Convert({xbin, Path("k." + keeps)});
    EXPECT_EQ(result.err, "") << keeps;
    ASSERT_EQ(Convert({Path("k." + keeps), Path("k-" + keeps + ".xb")}).status, kStatusDone);
    const ReadArt back = ReadXBin(Slurp(Path("k-" + keeps + ".xb")));
    ASSERT_TRUE(back.art.palette.has_value()) << keeps;
    EXPECT_EQ((*back.art.palette)[4], 0xFF8200u) << keeps;
    EXPECT_EQ(back.art.font, std::string(4096, '\x81')) << keeps;
  }
  const ConvertResult tundra = Convert({xbin, Path("k.tnd")});
  EXPECT_NE(tundra.err.find("own font is left out"), std::string::npos) << tundra.err;
  EXPECT_EQ(tundra.err.find("palette"), std::string::npos) << tundra.err;
  for (const std::string loses : {"pcb", "avt", "ans", "bin"}) {
    const ConvertResult result = Convert({xbin, Path("l." + loses)});
    EXPECT_NE(result.err.find("own palette is left out"), std::string::npos) << loses;
    EXPECT_NE(result.err.find("own font is left out"), std::string::npos) << loses;
  }

  ASSERT_EQ(Convert({xbin, Path("own.png")}).err, "");
  const DecodedPng png = DecodePng(Slurp(Path("own.png")));
  // Every row of every glyph of the font is 0x81, so the first pixel of cell
  // (1,5), in attribute 4, is its foreground: the palette's own orange.
  ASSERT_EQ(png.width, 640u);
  EXPECT_EQ(png.At(4 * 8, 0), 0xFF8200u);
}

// Plain text is UTF-8 with LF by default and DOS text with --encoding=cp437;
// --utf8 writes ANSI as show prints it, and reads it back.
TEST_F(SceneFormatsCommandTest, TextAndAnsiForTerminals) {
  Art art = BlankArt(4, 2);
  art.At(0, 0) = {0xDB, 0x1F};
  art.At(1, 1) = {'x', 0x07};
  Put(Path("t.xb"), WriteXBin(art).bytes);

  const ConvertResult utf8 = Convert({Path("t.xb"), Path("t.txt")});
  EXPECT_EQ(utf8.status, kStatusDone);
  EXPECT_NE(utf8.err.find("plain text holds no colours: 1 cell loses its"), std::string::npos)
      << utf8.err;
  EXPECT_EQ(Slurp(Path("t.txt")), "\u2588\n x\n");
  const std::string creditsLeftOut = "has no SAUCE record: the art's title, author, group, date";
  EXPECT_NE(utf8.err.find("UTF-8 text " + creditsLeftOut), std::string::npos) << utf8.err;
  ASSERT_EQ(Convert({"--encoding=cp437", Path("t.xb"), Path("dos.txt")}).status, kStatusDone);
  const std::string dos = Slurp(Path("dos.txt"));
  EXPECT_EQ(dos.substr(0, dos.find('\x1a')), "\xdb\r\n x\r\n");
  EXPECT_EQ(dos.substr(dos.size() - 128, 5), "SAUCE");

  const ConvertResult terminal = Convert({"--utf8", Path("t.xb"), Path("t.ans")});
  ASSERT_EQ(terminal.status, kStatusDone);
  EXPECT_NE(terminal.err.find("ANSI for terminals " + creditsLeftOut), std::string::npos)
      << terminal.err;
  EXPECT_EQ(Slurp(Path("t.ans")), "\x1b[0;97;44m\u2588\x1b[0m\n\x1b[0;37;40m x\x1b[0m\n");
  // Art without a record and without credits given loses nothing to say.
  const ConvertResult back = Convert({"--utf8", "--width", "4", Path("t.ans"), Path("back.xb")});
  ASSERT_EQ(back.status, kStatusDone);
  EXPECT_EQ(Convert({"--utf8", Path("t.ans"), Path("again.ans")}).err.find("SAUCE"),
            std::string::npos);
  EXPECT_EQ(ReadXBin(Slurp(Path("back.xb"))).art.cells, art.cells);
}

// info tells a palette and a font.
TEST_F(SceneFormatsCommandTest, InfoShowsPaletteAndFont) {
  const ConvertResult info = Convert({"info", OwnLooksXBin()});
  EXPECT_NE(info.out.find("Palette:         its own: #000000 #0000AA #00AA00 #00AAAA #FF8200"),
            std::string::npos)
      << info.out;
  EXPECT_NE(info.out.find("Font:            its own, 8 x 16, 256 glyphs"), std::string::npos);
  Put(Path("pc.adf"), WriteArtworx(Sample(), PcFont()).bytes);
  const ConvertResult adf = Convert({"info", Path("pc.adf")});
  EXPECT_NE(adf.out.find("Palette:         the PC's\nFont:            none of its own"),
            std::string::npos)
      << adf.out;
}

}  // namespace
}  // namespace glyphsmith::convert
