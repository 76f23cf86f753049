// Every writer's file, read back by the scene's reference renderer (the
// ansilove command, as a user runs it), draws the same pixels as to-png draws
// the art itself.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "art/ansi_writer.h"
#include "art/bin_format.h"
#include "art/xbin_format.h"
#include "convert/png_pixels.h"
#include "convert/png_renderer.h"
#include "convert/scratch_folder.h"

namespace glyphsmith::convert {
namespace {

using namespace art;

bool HaveAnsilove() {
  return std::system("command -v ansilove > /dev/null 2>&1") == 0;
}

// Random art of the size: any glyph but those ANSI art cannot hold, any
// attribute, bit 7 only where `bit7` allows it.
Art RandomArt(std::size_t width, std::size_t height, bool ice, bool bit7, unsigned seed) {
  std::mt19937 random(seed);
  Art art = BlankArt(width, height);
  art.iceColours = ice;
  for (console::Cell& cell : art.cells) {
    if (random() % 3 == 0) continue;  // blank rows' ends as well as full ones
    std::uint8_t glyph = 0;
    do {
      glyph = static_cast<std::uint8_t>(random() % 256);
    } while (IsAnsiControl(glyph));
    const auto attr = static_cast<std::uint8_t>(random() % 256);
    cell = {glyph, static_cast<std::uint8_t>(bit7 ? attr : attr & 0x7F)};
  }
  return art;
}

class ReferenceRendererTest : public ScratchFolderTest {
 protected:
  // The file drawn by the ansilove command for `width` columns.
  DecodedPng Reference(const std::string& name, const std::string& bytes, const char* type,
                       std::size_t width, bool ice, bool nineDots = false) const {
    Put(Path(name), bytes);
    const std::string command = "ansilove -q -t " + std::string(type) + " -c " +
                                std::to_string(width) + (ice ? " -i" : "") +
                                (nineDots ? " -b 9" : "") + " -o '" + Path(name + ".png") + "' '" +
                                Path(name) + "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return DecodePng(Slurp(Path(name + ".png")));
  }
};

TEST_F(ReferenceRendererTest, EveryWritersFileDrawsAsToPng) {
  if (!HaveAnsilove()) {
    GTEST_SKIP() << "the ansilove command is not installed (Debian package ansilove)";
  }
  unsigned seed = 1;
  for (const std::size_t width : {std::size_t{80}, std::size_t{132}}) {
    for (const std::size_t height : {std::size_t{24}, std::size_t{25}, std::size_t{200}}) {
      for (const bool ice : {false, true}) {
        const std::string what =
            std::to_string(width) + " x " + std::to_string(height) + (ice ? ", iCE colours" : "");
        // The renderer's .bin and XBin loaders draw bit 7 as a bright
        // background even in blink mode, where to-png draws blinking cells
        // steady, so only ANSI art, where blink is SGR 5, blinks here.
        for (const auto& [type, bit7] :
             std::vector<std::pair<const char*, bool>>{{"ans", true}, {"bin", ice}, {"xb", ice}}) {
          const Art art = RandomArt(width, height, ice, bit7, seed++);
          const std::string typeName(type);
          const std::string bytes = typeName == "ans"   ? WriteAnsiArt(art).bytes
                                    : typeName == "bin" ? WriteBin(art).bytes
                                                        : WriteXBin(art).bytes;
          const DecodedPng reference = Reference("art." + typeName, bytes, type, width, ice);
          const DecodedPng ours = DecodePng(RenderPng(art, {}));
          ASSERT_EQ(ours.width, 8 * width) << what;
          ASSERT_EQ(reference.width, ours.width) << type << ", " << what;
          ASSERT_EQ(reference.height, ours.height) << type << ", " << what;
          EXPECT_TRUE(reference.rgb == ours.rgb) << type << ", " << what;
        }
      }
    }
  }
}

// Nine-dot cells, as VGA text mode draws them, for wide art too.
TEST_F(ReferenceRendererTest, NineDotCellsDrawAsToPng) {
  if (!HaveAnsilove()) {
    GTEST_SKIP() << "the ansilove command is not installed (Debian package ansilove)";
  }
  const Art art = RandomArt(132, 25, false, true, 99);
  const DecodedPng reference =
      Reference("art.ans", WriteAnsiArt(art).bytes, "ans", 132, false, true);
  const DecodedPng ours = DecodePng(RenderPng(art, {1, true}));
  ASSERT_EQ(ours.width, 9u * 132);
  ASSERT_EQ(reference.width, ours.width);
  ASSERT_EQ(reference.height, ours.height);
  EXPECT_TRUE(reference.rgb == ours.rgb);
}

}  // namespace
}  // namespace glyphsmith::convert
