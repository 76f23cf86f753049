#include "art/html_writer.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "art/palette.h"
#include "art/picture_fixture.h"
#include "console/cp437.h"
#include "convert/headless_chromium.h"
#include "convert/png_pixels.h"

namespace glyphsmith::art {

using namespace convert;
namespace {

namespace fs = std::filesystem;

// A picture with every glyph (rows 20-23, with '<', '&' and '>' among them)
// and every attribute, blinking ones too.
PictureCells Sampler() {
  PictureCells cells = BlankPicture();
  for (std::size_t i = 0; i < 1920; ++i)
    cells[i].attr = static_cast<std::uint8_t>(i % 256);
  for (int code = 0; code < 256; ++code) {
    cells[CellOffset(20 + code / 80, 1 + code % 80)] = {static_cast<std::uint8_t>(code), 0x07};
  }
  return cells;
}

// The cells' text as a reader would copy it: each glyph through the table,
// rows ended by line feeds, the last one not.
std::string CopiedText(const PictureCells& cells) {
  std::string text;
  for (int row = 1; row <= kPictureRows; ++row) {
    if (row > 1) text += '\n';
    for (int col = 1; col <= kPictureCols; ++col)
      text += console::GlyphUtf8(cells[CellOffset(row, col)].ch);
  }
  return text;
}

std::string DecodePercent(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

class HtmlWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "glyphsmith-html-XXXXXX").string();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    dir_ = name;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Save(const std::string& name, const std::string& bytes) const {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  fs::path dir_;
};

TEST_F(HtmlWriterTest, SelfContainedAndEscaped) {
  const std::string page = WriteHtml(ArtFromPicture(Sampler()), "Cats & <dogs> \u263a");
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n"));
  EXPECT_NE(page.find("<title>Cats &amp; &lt;dogs&gt; \u263a</title>"), std::string::npos);
  // Row 21 holds codes 80-159: '<' '=' '>' among them, in one run.
  EXPECT_NE(page.find("&lt;=&gt;"), std::string::npos);
  EXPECT_NE(page.find("%&amp;'"), std::string::npos);
  for (const std::string fetch : {"http:", "https:", "//", "url(", "@import", "<link", "<script",
                                  "<img", "src=", "<iframe", "<object"}) {
    EXPECT_EQ(page.find(fetch), std::string::npos) << fetch;
  }
}

// tidy finds nothing to say, not even a warning.
TEST_F(HtmlWriterTest, TidyFindsNoErrors) {
  if (::access("/usr/bin/tidy", X_OK) != 0) GTEST_SKIP() << "tidy is not installed (Debian: tidy)";
  const std::string page = Save("p.html", WriteHtml(ArtFromPicture(Sampler()), "A <cat>"));
  const std::string report = (dir_ / "tidy.txt").string();
  const std::string command = "/usr/bin/tidy -q -e '" + page + "' >'" + report + "' 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(report);
  std::ostringstream saidStream;
  saidStream << in.rdbuf();
  const std::string said = saidStream.str();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << said;
  EXPECT_EQ(said, "");
}

// A real browser draws the page: the backgrounds of chosen cells in the
// screenshot are the palette's, also after a run of ASCII that shares one
// element, the copied text is the picture's glyphs, and blinking cells blink
// unless the reader asks for reduced motion.
TEST_F(HtmlWriterTest, BrowserShowsTheCells) {
  std::optional<HeadlessChromium> browser = HeadlessChromium::Find();
  if (!browser) GTEST_SKIP() << "chromium is not installed (Debian: chromium)";

  PictureCells cells = Sampler();
  struct Sample {
    int row;
    int col;
    std::uint8_t attr;
    std::uint32_t background;
  };
  const std::vector<Sample> samples = {
      {1, 1, 0x10, 0x0000AA},   {1, 80, 0x20, 0x00AA00},  {2, 2, 0x30, 0x00AAAA},
      {12, 40, 0xCE, 0xAA0000}, {13, 1, 0x5F, 0xAA00AA},  {18, 80, 0x61, 0xAA5500},
      {24, 1, 0x70, 0xAAAAAA},  {24, 80, 0x0F, 0x000000},
  };
  for (const Sample& s : samples)
    cells[CellOffset(s.row, s.col)] = {' ', s.attr};
  // A full block shows its foreground, bright ones too.
  cells[CellOffset(6, 6)] = {0xDB, 0x1E};
  cells[CellOffset(6, 7)] = {0xDB, 0x0D};
  // A run of ASCII in one attribute shares an element; the cell after it
  // stands where its column is.
  for (int col = 1; col <= 78; ++col)
    cells[CellOffset(8, col)] = {static_cast<std::uint8_t>('a' + col % 26), 0x07};
  cells[CellOffset(8, 79)] = {0xB0, 0x07};
  cells[CellOffset(8, 80)] = {' ', 0x40};
  const std::string html = WriteHtml(ArtFromPicture(cells), "cells");
  const std::string page = Save("p.html", html);

  // The same page, with a probe that reports the grid's place, the text a
  // reader copies and the animation of the blinking cell (12,40).
  const std::string probe = R"(<script>
const grid = document.querySelector('pre');
const box = grid.getBoundingClientRect();
const spans = grid.querySelectorAll('span');
const first = spans[0].getBoundingClientRect();
const last = spans[spans.length - 1].getBoundingClientRect();
const cell = {width: (last.right - first.left) / 80, height: first.height};
const blinking = grid.querySelector('.k');
getSelection().selectAllChildren(grid);
const out = document.createElement('div');
out.id = 'probe';
out.textContent = [box.x, box.y, cell.width, cell.height,
                   getComputedStyle(blinking).animationName,
                   encodeURIComponent(getSelection().toString())].join(' ');
document.body.appendChild(out);
</script>)";
  std::string probed = html;
  probed.insert(probed.find("</body>"), probe);
  const std::string probePage = Save("probe.html", probed);

  const std::regex report("<div id=\"probe\">(\\S+) (\\S+) (\\S+) (\\S+) (\\S+) (\\S*)</div>");
  std::smatch found;
  const std::string dom = browser->DumpDom(probePage);
  ASSERT_TRUE(std::regex_search(dom, found, report)) << browser->log() << dom.substr(0, 2000);
  const double x0 = std::stod(found[1]);
  const double y0 = std::stod(found[2]);
  const double cellWidth = std::stod(found[3]);
  const double cellHeight = std::stod(found[4]);
  EXPECT_EQ(found[5], "blink");
  EXPECT_EQ(DecodePercent(found[6]), CopiedText(cells));
  EXPECT_EQ(cellHeight, 16.0);
  EXPECT_GT(cellWidth, 4.0);

  const std::string calm = browser->DumpDom(probePage, {"--force-prefers-reduced-motion"});
  ASSERT_TRUE(std::regex_search(calm, found, report)) << browser->log();
  EXPECT_EQ(found[5], "none");

  const int width = static_cast<int>(std::ceil(x0 * 2 + 80 * cellWidth));
  const int height = static_cast<int>(std::ceil(y0 * 2 + 24 * cellHeight));
  const DecodedPng shot = DecodePng(browser->Screenshot(page, width, height));
  ASSERT_GT(shot.width, 0u) << browser->log();
  const auto at = [&](int row, int col) {
    const auto x = static_cast<std::uint32_t>(x0 + (col - 0.5) * cellWidth);
    const auto y = static_cast<std::uint32_t>(y0 + (row - 0.5) * cellHeight);
    return shot.At(x, y);
  };
  char hex[16];
  EXPECT_EQ(at(8, 80), 0xAA0000u);
  for (const Sample& s : samples) {
    std::snprintf(hex, sizeof hex, "%06X", at(s.row, s.col));
    EXPECT_EQ(at(s.row, s.col), s.background) << "(" << s.row << "," << s.col << ") is " << hex;
  }
  EXPECT_EQ(at(6, 6), 0xFFFF55u);
  EXPECT_EQ(at(6, 7), 0xFF55FFu);
}

}  // namespace
}  // namespace glyphsmith::art
