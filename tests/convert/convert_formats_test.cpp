// The subcommands of the art formats, on real files in a fresh directory.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "art/ansi_reader.h"
#include "art/bin_format.h"
#include "art/picture_cells.h"
#include "art/picture_fixture.h"
#include "art/sauce_fixture.h"
#include "art/sauce_record.h"
#include "art/xbin_format.h"
#include "convert/convert_child.h"
#include "convert/convert_command.h"
#include "convert/png_pixels.h"
#include "convert/scratch_folder.h"
#include "files/picture_file.h"

namespace glyphsmith::convert {

using namespace art;
namespace {

using namespace std::string_literals;

using Result = ConvertResult;

// Fixture for the binary, XBin, HTML and info subcommands, with a shorter way to put a file into
// the scratch folder.
class ConvertFormatsTest : public ScratchFolderTest {
 protected:
  // Takes a bare name and returns the full path, so that a file can be created and named in one
  // expression. It hides the free function of the same name, hence the qualified call inside:
  // unqualified, it would call itself without end.
  std::string Put(const std::string& name, const std::string& bytes) const {
    convert::Put(Path(name), bytes);
    return Path(name);
  }
};

// Through the files and back, every cell comes back: blink, the glyph 26 and
// the glyphs ANSI art cannot hold among them.
TEST_F(ConvertFormatsTest, BinAndXBinGiveThePictureBack) {
  // 1920 cells and the odd step 3 bring up every glyph and every attribute value. Cell 94, for
  // one, gets glyph 282 - 256 = 26.
  PictureCells cells = BlankPicture();
  for (std::size_t i = 0; i < cells.size(); ++i)
    cells[i] = {static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(i % 256)};
  const std::string picture = Put("p", PictureFileBytes(LayersFromCells(cells)));

  // The format name is both the file extension and the tail of the subcommand names.
  for (const std::string format : {"bin", "xbin"}) {
    const std::string art = Path("p." + format);
    const Result to = Convert({"to-" + format, "--title", "Caf\u00e9", "--group=us", picture, art});
    EXPECT_EQ(to.status, kStatusDone) << to.err;
    EXPECT_EQ(to.err, "");
    const std::string bytes = Slurp(art);
    ASSERT_GT(bytes.size(), 128u);
    const std::string sauce = bytes.substr(bytes.size() - 128);
    // 7 bytes of identifier and version, then the title with its last letter as the one byte 82.
    // The group starts at 7 + 35 + 20 = 62 and the date 20 bytes later.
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
  EXPECT_EQ(fromBin.err, "glyphsmith-convert: warning: " + bin +
                             ": 1 cell on a bright background shown on its dark form (a picture "
                             "has backgrounds 0-7)\n");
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

// Checks the page by fragments and the info report in full.
TEST_F(ConvertFormatsTest, ToHtmlAndInfo) {
  const std::string picture =
      Put("p", PictureFileBytes(LayersFromCells(PictureWith({{1, 1, 0x01, 0x9E}}))));
  const Result html = Convert({"to-html", "--title", "Smile \u263a", picture, Path("p.html")});
  EXPECT_EQ(html.status, kStatusDone) << html.err;
  const std::string page = Slurp(Path("p.html"));
  EXPECT_NE(page.find("<title>Smile \u263a</title>"), std::string::npos);
  // 0x9E is 0x1E with the blink bit 0x80 added; the span is expected to carry 1E in one class name
  // and a second class k. Glyph 1 becomes the smiling face.
  EXPECT_NE(page.find("<span class=\"a1E k\">\u263a</span>"), std::string::npos);
  // Writes over the page made above, this time without a title, so the default one must appear.
  EXPECT_EQ(Convert({"to-html", picture, Path("p.html")}).status, kStatusDone);
  EXPECT_NE(Slurp(Path("p.html")).find("<title>Glyphsmith picture</title>"), std::string::npos);

  const Result info = Convert({"info", picture});
  EXPECT_EQ(info.status, kStatusDone);
  EXPECT_EQ(info.out,
            "Kind:            Glyphsmith picture (by its shape)\n"
            "Size:            80 x 24 cells\n"
            "Bytes:           5766\n"
            "SAUCE:           none\n");

  // A control character, bytes that are not UTF-8, a second file for info, and a title one
  // character too long for SAUCE.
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
  // No q.html or q.bin: the titles were refused before an output was made.
  EXPECT_EQ(Entries(), (std::set<std::string>{"p", "p.html"}));
}

// What show prints to a pager reads back as the picture it showed: colours,
// blink, and the glyphs of the control codes, which show in their graphic
// forms.
TEST_F(ConvertFormatsTest, ShowReadsBackAsThePicture) {
  PictureCells cells = BlankPicture();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const auto glyph = static_cast<std::uint8_t>(1 + i * 7 % 255);  // all but 0, a blank
    const auto attr = static_cast<std::uint8_t>(i * 13 % 256);
    cells[i] = {glyph, attr};
    // A blank on colour 0 at a row's end is not printed: it reads back as the
    // plain blank, which is what it must be.
    if (glyph == ' ' && (attr & 0x70) == 0) cells[i] = kBlankCell;
  }
  for (int col = 70; col <= 80; ++col)
    cells[CellOffset(5, col)] = kBlankCell;
  const std::string picture = Put("p.gsm", PictureFileBytes(LayersFromCells(cells)));
  const Result shown = Convert({"show", "--color=always", picture});
  ASSERT_EQ(shown.status, kStatusDone) << shown.err;
  const std::string text = Put("shown.txt", shown.out);
  const Result back = Convert({"from-ans", text, Path("back.gsm")});
  EXPECT_EQ(back.status, kStatusDone) << back.err;
  EXPECT_EQ(back.err, "");
  EXPECT_EQ(Differences(CellsFromLayers(
                            LayersFromCells(PictureWindow(ReadAnsiArt(shown.out).art, 0, nullptr))),
                        cells),
            "");
  EXPECT_TRUE(Slurp(Path("back.gsm")) == Slurp(picture));
}

// IN OUT converts any format to any by OUT's name and IN's content, at any
// size, and --from, --to and --rows say what a name cannot.
TEST_F(ConvertFormatsTest, AnyFormatToAny) {
  // 132 x 300 ANSI art with a SAUCE record giving its width.
  std::string drawn = "\x1b[1;1H\x1b[1;33;44mTop\x1b[300;132H\x1b[0;31mZ";
  drawn += "\x1b[30;1H\x1b[32mrow 30";
  SauceRecord sauce;
  sauce.tInfo1 = 132;
  sauce.title = "Tall";
  const std::string ans = Put("tall.ans", drawn + "\x1a" + SauceBytes(sauce));

  const Result toXBin = Convert({ans, Path("tall.xb")});
  EXPECT_EQ(toXBin.status, kStatusDone) << toXBin.err;
  EXPECT_EQ(toXBin.err, "");
  const ReadArt xbin = ReadXBin(Slurp(Path("tall.xb")));
  EXPECT_EQ(xbin.art.width, 132u);
  EXPECT_EQ(xbin.art.height, 300u);
  EXPECT_EQ(xbin.art.At(299, 131), (console::Cell{'Z', 0x04}));
  EXPECT_EQ(xbin.art.credits.title, "Tall");

  // An .xb to PNG in one command, drawn whole.
  const Result toPng = Convert({Path("tall.xb"), Path("tall.png")});
  EXPECT_EQ(toPng.status, kStatusDone) << toPng.err;
  EXPECT_EQ(PngHeaderSize(Slurp(Path("tall.png"))), (PngSize{1056, 4800}));

  // A picture takes 24 rows from the first chosen, and says what it cut.
  const Result window = Convert({"--rows", "30-53", Path("tall.xb"), Path("w.gsm")});
  EXPECT_EQ(window.status, kStatusDone);
  EXPECT_EQ(window.err, "glyphsmith-convert: warning: " + Path("tall.xb") +
                            ": a picture holds 80 x 24 cells: rows 30-53 and columns 1-80 of the "
                            "132 x 300 art are kept, 276 rows and 52 columns cut\n");
  PictureCells expected = BlankPicture();
  for (std::size_t i = 0; i < 6; ++i)
    expected[i] = {static_cast<std::uint8_t>("row 30"[i]), 0x02};
  EXPECT_TRUE(Slurp(Path("w.gsm")) == PictureFileBytes(LayersFromCells(expected)));

  // Through standard output and input, the formats said by name.
  const ChildRun piped = RunInChildFed({"--from", "xbin", "--to", "bin", "-", "-"},
                                       Slurp(Path("tall.xb")), kPipeToParent);
  EXPECT_EQ(piped.status, kStatusDone) << piped.err;
  const ReadArt bin = ReadBin(piped.out);
  EXPECT_EQ(bin.art.width, 132u);
  EXPECT_EQ(bin.art.cells, xbin.art.cells);

  // The old commands take any format too.
  const Result shown = Convert({"show", "--rows", "30-30", Path("tall.xb")});
  EXPECT_EQ(shown.out, "row 30\n");

  // An image past the bound is refused, naming the way out.
  Put(Path("long.ans"), "\x1b[30000;1HX");
  const Result tooLarge = Convert({"to-png", Path("long.ans"), Path("long.png")});
  EXPECT_EQ(tooLarge.status, kStatusFailed);
  EXPECT_NE(tooLarge.err.find("more than the 64 million drawn; choose fewer rows with --rows"),
            std::string::npos)
      << tooLarge.err;
  EXPECT_EQ(Convert({"--rows", "1-100", Path("long.ans"), Path("long.png")}).status, kStatusDone);
  EXPECT_EQ(PngHeaderSize(Slurp(Path("long.png"))), (PngSize{640, 1600}));
}

}  // namespace
}  // namespace glyphsmith::convert
