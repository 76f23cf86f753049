// The subcommands of the art formats, on real files in a fresh directory.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "art/picture_cells.h"
#include "art/picture_fixture.h"
#include "art/sauce_fixture.h"
#include "convert/convert_command.h"
#include "convert/scratch_folder.h"
#include "files/picture_file.h"

namespace glyphsmith::convert {

using namespace art;
namespace {

using namespace std::string_literals;

using Result = ConvertResult;

class ConvertFormatsTest : public ScratchFolderTest {
 protected:
  std::string Put(const std::string& name, const std::string& bytes) const {
    convert::Put(Path(name), bytes);
    return Path(name);
  }
};

// Through the files and back, every cell comes back: blink, the glyph 26 and
// the glyphs ANSI art cannot hold among them.
TEST_F(ConvertFormatsTest, BinAndXBinGiveThePictureBack) {
  PictureCells cells = BlankPicture();
  for (std::size_t i = 0; i < cells.size(); ++i)
    cells[i] = {static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(i % 256)};
  const std::string picture = Put("p", PictureFileBytes(LayersFromCells(cells)));

  for (const std::string format : {"bin", "xbin"}) {
    const std::string art = Path("p." + format);
    const Result to = Convert({"to-" + format, "--title", "Caf\u00e9", "--group=us", picture, art});
    EXPECT_EQ(to.status, kStatusDone) << to.err;
    EXPECT_EQ(to.err, "");
    const std::string bytes = Slurp(art);
    ASSERT_GT(bytes.size(), 128u);
    const std::string sauce = bytes.substr(bytes.size() - 128);
    EXPECT_EQ(sauce.substr(0, 11), "SAUCE00Caf\x82") << format;
    EXPECT_EQ(sauce.substr(62, 2), "us") << format;
    EXPECT_EQ(sauce.substr(82, 8), kTestToday) << format;

    const Result from = Convert({"from-" + format, art, Path("back")});
    EXPECT_EQ(from.status, kStatusDone) << from.err;
    EXPECT_EQ(from.err, "");
    EXPECT_TRUE(Slurp(Path("back")) == Slurp(picture)) << format;
  }
  EXPECT_EQ(Entries(), (std::set<std::string>{"p", "p.bin", "p.xbin", "back"}));
}

TEST_F(ConvertFormatsTest, WarningsAndFailuresNameTheFile) {
  // 2 rows of 80 cells, with a bright background under the iCE flag.
  const std::string bin =
      Put("small.bin", "A\x9c"s + std::string(318, '\x01') +
                           SauceTail({.dataType = 5, .fileType = 40, .flags = 1}));
  const Result fromBin = Convert({"from-bin", bin, Path("small")});
  EXPECT_EQ(fromBin.status, kStatusDone);
  EXPECT_EQ(fromBin.err,
            "glyphsmith-convert: warning: " + bin +
                ": the art has 2 rows: rows 3-24 left blank\n"
                "glyphsmith-convert: warning: " +
                bin +
                ": 1 cell on a bright background shown on its dark form (a picture has "
                "backgrounds 0-7)\n");
  EXPECT_EQ(Slurp(Path("small")).substr(0, 2), "A\x01");

  // A run that crosses the row end: refused, and nothing is written.
  const std::string xb = Put("bad.xb", "XBIN\x1a\x02\x00\x01\x00\x10\x04\xc2x\x07"s);
  const Result fromXBin = Convert({"from-xbin", xb, Path("out")});
  EXPECT_EQ(fromXBin.status, kStatusFailed);
  EXPECT_EQ(fromXBin.err, "glyphsmith-convert: " + xb +
                              ": the run at offset 11 of 3 cells from column 1 crosses the end "
                              "of row 1 (2 columns)\n");
  const Result notXBin = Convert({"from-xbin", bin, Path("out")});
  EXPECT_EQ(notXBin.status, kStatusFailed);
  EXPECT_EQ(notXBin.err, "glyphsmith-convert: " + bin +
                             ": not an XBin file: it does not start with \"XBIN\" and byte 26\n");
  EXPECT_EQ(Entries(), (std::set<std::string>{"small.bin", "small", "bad.xb"}));
}

TEST_F(ConvertFormatsTest, ToHtmlAndInfo) {
  const std::string picture =
      Put("p", PictureFileBytes(LayersFromCells(PictureWith({{1, 1, 0x01, 0x9E}}))));
  const Result html = Convert({"to-html", "--title", "Smile \u263a", picture, Path("p.html")});
  EXPECT_EQ(html.status, kStatusDone) << html.err;
  const std::string page = Slurp(Path("p.html"));
  EXPECT_NE(page.find("<title>Smile \u263a</title>"), std::string::npos);
  EXPECT_NE(page.find("<span class=\"a1E k\">\u263a</span>"), std::string::npos);
  EXPECT_EQ(Convert({"to-html", picture, Path("p.html")}).status, kStatusDone);
  EXPECT_NE(Slurp(Path("p.html")).find("<title>Glyphsmith picture</title>"), std::string::npos);

  const Result info = Convert({"info", picture});
  EXPECT_EQ(info.status, kStatusDone);
  EXPECT_EQ(info.out,
            "Kind:            Glyphsmith picture (by its shape)\n"
            "Size:            80 x 24 cells\n"
            "Bytes:           5766\n"
            "SAUCE:           none\n");

  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"to-html", "--title", "bell\a", picture, Path("q.html")},
           {"to-html", "--title", "\xff", picture, Path("q.html")},
           {"info", picture, picture},
           {"to-bin", "--title", std::string(36, 't'), picture, Path("q.bin")},
       }) {
    const Result wrong = Convert(args);
    EXPECT_EQ(wrong.status, kStatusUsage) << args[0] << " " << args[1];
    EXPECT_NE(wrong.err.find("\nTry 'glyphsmith-convert " + args[0] + " --help'"),
              std::string::npos);
  }
  EXPECT_EQ(Entries(), (std::set<std::string>{"p", "p.html"}));
}

}  // namespace
}  // namespace glyphsmith::convert
