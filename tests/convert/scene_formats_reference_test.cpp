// The scene's formats as the reference renderer (the ansilove command) draws
// them: a hand-made file of each, read by the converter and drawn by to-png,
// and every writer's file, are the same pixels as it draws them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "art/artworx_format.h"
#include "art/icedraw_format.h"
#include "art/palette.h"
#include "art/pcboard_format.h"
#include "art/tundra_format.h"
#include "convert/png_pixels.h"
#include "convert/png_renderer.h"
#include "convert/scratch_folder.h"

namespace glyphsmith::convert {
namespace {

using namespace art;
using namespace std::string_literals;

bool HaveAnsilove() {
  return std::system("command -v ansilove > /dev/null 2>&1") == 0;
}

std::string BigEndian(std::uint32_t value) {
  std::string out;
  for (const int shift : {24, 16, 8, 0})
    out += static_cast<char>((value >> shift) & 0xFF);
  return out;
}

// Random art 80 columns wide with iCE colours: any glyph `holds` allows,
// any attribute `attrMask` allows.
Art RandomArt(std::size_t height, const std::function<bool(std::uint8_t)>& holds,
              std::uint8_t attrMask, unsigned seed) {
  std::mt19937 random(seed);
  Art art = BlankArt(80, height);
  art.iceColours = true;
  for (console::Cell& cell : art.cells) {
    if (random() % 3 == 0) continue;
    std::uint8_t glyph = 0;
    do {
      glyph = static_cast<std::uint8_t>(random() % 256);
    } while (!holds(glyph));
    cell = {glyph, static_cast<std::uint8_t>(random() % 256 & attrMask)};
  }
  return art;
}

// A font unlike the PC's, so a renderer that draws in its own shows it.
std::string StripedFont() {
  std::string font;
  for (int glyph = 0; glyph < 256; ++glyph) {
    for (int line = 0; line < 16; ++line)
      font += static_cast<char>(line % 2 == 0 ? glyph : ~glyph);
  }
  return font;
}

std::array<std::uint32_t, 16> OwnPalette() {
  std::array<std::uint32_t, 16> palette = kPcPalette;
  palette[1] = 0x10344D;  // six-bit levels 4, 13, 19, widened
  palette[6] = 0xFFC300;
  palette[14] = 0x410000;
  return palette;
}

class SceneFormatsReferenceTest : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    if (!HaveAnsilove()) GTEST_SKIP() << "the ansilove command is not installed (Debian ansilove)";
  }

  DecodedPng Reference(const std::string& bytes, const char* type) const {
    const std::string name = std::string("art.") + type;
    Put(Path(name), bytes);
    const std::string command = "ansilove -q -t " + std::string(type) + " -o '" +
                                Path(name + ".png") + "' '" + Path(name) + "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return DecodePng(Slurp(Path(name + ".png")));
  }

  // `rowsShort`: the rows at the bottom that the renderer leaves out.
  void ExpectSamePixels(const std::string& bytes, const char* type, const Art& art,
                        const std::string& what, std::uint32_t rowsShort = 0) const {
    const DecodedPng reference = Reference(bytes, type);
    DecodedPng ours = DecodePng(RenderPng(art, {}));
    ASSERT_EQ(ours.width, 640u) << what;
    ASSERT_EQ(reference.width, ours.width) << what;
    ASSERT_EQ(reference.height + 16 * rowsShort, ours.height) << what;
    ours.rgb.resize(reference.rgb.size());
    EXPECT_TRUE(reference.rgb == ours.rgb) << what;
  }
};

TEST_F(SceneFormatsReferenceTest, HandMadeFilesDrawAsToPngDrawsWhatWasRead) {
  std::string adfPalette;
  for (int n = 0; n < 64; ++n) {
    // Register 20 (brown) a bright orange, the rest greys by register.
    const auto level = static_cast<char>(n == 20 ? 60 : n);
    adfPalette += n == 20 ? "\x3c\x28\x00"s : std::string(3, level);
  }
  std::string adfCells;
  for (int i = 0; i < 160; ++i) {
    adfCells += static_cast<char>(i);
    adfCells += static_cast<char>(i % 2 == 0 ? 0x6E : 0xF1);
  }
  std::string idfFile =
      "\x04"
      "1.4"s +
      std::string(4, '\0') + "\x4f\x00\x01\x00"s + "A\x1f" + "\x01\x00\x9f\x00\xb1\x4e"s +
      StripedFont();
  for (int i = 0; i < 16; ++i)
    idfFile += std::string(3, static_cast<char>(i * 4));
  std::string tndFile =
      "\x18TUNDRA24\x06"
      "A"s +
      BigEndian(0xFFFF55) + BigEndian(0x0000AA) + "BC" + "\x01"s + BigEndian(1) + BigEndian(70) +
      "\x04"
      "D" +
      BigEndian(0xAA00AA) + "EFGHIJKLMN";
  // The renderer sizes a TundraDraw image by counting rows from 1 until a
  // position, which counts them from 0: art with a position is drawn one row short.
  const std::vector<
      std::tuple<const char*, std::string, std::function<ReadArt(std::string_view)>, std::uint32_t>>
      cases = {
          {"adf", "\x01"s + adfPalette + StripedFont() + adfCells, ReadArtworx, 0},
          {"idf", idfFile, ReadIceDraw, 0},
          {"tnd", tndFile, ReadTundra, 1},
          // The renderer drops the "@" of codes it does not know, and shows
          // a high background bright, not blinking: neither is here.
          {"pcb",
           "@X1Fblue@X07 \r\n@X4Ered\tand tab\r\n@CLS@@X2Aafter clear\r\n"s + std::string(80, '#') +
               "\r\nrow 4",
           [](std::string_view f) { return ReadPcBoard(f); }, 0},
      };
  for (const auto& [type, file, read, rowsShort] : cases) {
    const ReadArt art = read(file);
    ExpectSamePixels(file, type, art.art, type, rowsShort);
  }
}

TEST_F(SceneFormatsReferenceTest, EveryWritersFileDrawsAsToPng) {
  const std::string pcFont = PcFont();
  unsigned seed = 7;
  for (const std::size_t height : {std::size_t{24}, std::size_t{200}}) {
    for (const bool own : {false, true}) {
      const std::string what =
          std::to_string(height) + " rows" + (own ? ", its own palette and font" : "");
      Art art = RandomArt(
          height, [](std::uint8_t) { return true; }, 0xFF, seed++);
      if (own) {
        art.palette = OwnPalette();
        art.font = StripedFont();
      }
      ExpectSamePixels(WriteArtworx(art, pcFont).bytes, "adf", art, "adf, " + what);
      ExpectSamePixels(WriteIceDraw(art, pcFont).bytes, "idf", art, "idf, " + what);
      if (own) continue;
      Art tundra = RandomArt(
          height, [](std::uint8_t glyph) { return !IsTundraCommand(glyph); }, 0xFF, seed++);
      ExpectSamePixels(WriteTundra(tundra).bytes, "tnd", tundra, "tnd, " + what);
      // The renderer draws PCBoard's high backgrounds bright where they blink.
      Art pcboard = RandomArt(
          height,
          [](std::uint8_t glyph) {
            return glyph != '@' && glyph != '\t' && glyph != '\n' && glyph != '\r' && glyph != 26;
          },
          0x7F, seed++);
      pcboard.iceColours = false;
      ExpectSamePixels(WritePcBoard(pcboard).bytes, "pcb", pcboard, "pcb, " + what);
    }
  }
}

}  // namespace
}  // namespace glyphsmith::convert
