#include "art/artworx_format.h"

#include <gtest/gtest.h>

#include <string>

#include "art/format_fixture.h"
#include "art/palette.h"
#include "art/picture_fixture.h"
#include "art/sauce_fixture.h"

namespace glyphsmith::art {
namespace {

using namespace std::string_literals;

// The header of an Artworx file: the EGA's 64 registers, register n holding
// the six-bit levels `level(n)`, and `font`.
template <typename Level>
std::string Header(Level level, const std::string& font) {
  std::string header = "\x01";
  for (int n = 0; n < 64; ++n) {
    const std::uint32_t rgb = level(n);
    header += static_cast<char>(rgb >> 16);
    header += static_cast<char>((rgb >> 8) & 0xFF);
    header += static_cast<char>(rgb & 0xFF);
  }
  return header + font;
}

// The EGA's own registers, spelt out: blue, green, red at 2/3 (42) in bits
// 0-2, at 1/3 (21) in bits 3-5.
std::uint32_t Ega(int n) {
  const auto level = [&](int bit) { return ((n >> bit) & 1) * 42 + ((n >> (bit + 3)) & 1) * 21; };
  return static_cast<std::uint32_t>(level(2) << 16 | level(1) << 8 | level(0));
}

// A hand-made file: the default registers are the PC's palette, so none is
// kept; attribute 0xC1 is blue on bright red, not blinking; bytes past the
// last whole row are left out.
TEST(ArtworxFormatTest, ReadsRegistersFontAndCells) {
  std::string file = Header(Ega, CountingFont(16));
  std::string cells;
  for (int i = 0; i < 160; ++i)
    cells += i == 81 ? "A\xc1"s : " \x07"s;
  file += cells + "Z";

  const ReadArt read = ReadArtworx(file);
  EXPECT_EQ(ArtDifferences(read.art, ArtWith(80, 2, {{2, 2, 'A', 0xC1}})), "");
  EXPECT_TRUE(read.art.iceColours);
  EXPECT_FALSE(read.art.palette.has_value());
  EXPECT_EQ(read.art.font, CountingFont(16));
  ASSERT_EQ(read.warnings.size(), 1u);
  EXPECT_NE(read.warnings[0].find("1 byte"), std::string::npos) << read.warnings[0];
}

// Only the sixteen registers the text colours go through make the palette:
// brown is register 20, bright black 56.
TEST(ArtworxFormatTest, ThePaletteIsTheTextRegisters) {
  const std::string file = Header(
      [](int n) -> std::uint32_t {
        if (n == 20) return 0x3F0000;  // brown shown as bright red
        if (n == 56) return 0x000015;  // bright black as a dark blue
        if (n == 6) return 0x3F3F3F;   // register 6 is not shown
        return Ega(n);
      },
      CountingFont(16));
  const ReadArt read = ReadArtworx(file);
  ASSERT_TRUE(read.art.palette.has_value());
  std::array<std::uint32_t, 16> expected = kPcPalette;
  expected[6] = 0xFF0000;
  expected[8] = 0x000055;
  EXPECT_EQ(*read.art.palette, expected);
}

TEST(ArtworxFormatTest, WhatIsWrittenReadsBack) {
  const std::string pcFont(4096, '\x5a');
  for (const bool own : {false, true}) {
    Art art = EveryCellDifferent(80, 30);
    art.iceColours = true;
    art.credits.title = "Cat";
    art.credits.comments = {"a comment"};
    if (own) {
      art.palette = kPcPalette;
      (*art.palette)[3] = 0x1034FF;  // levels 4, 13, 63 widened
      art.font = CountingFont(16);
    }
    const WrittenArt written = WriteArtworx(art, pcFont);
    EXPECT_TRUE(written.warnings.empty());
    const ReadArt back = ReadArtworx(written.bytes);
    EXPECT_EQ(ArtDifferences(back.art, art), "");
    EXPECT_EQ(back.art.palette, art.palette);
    EXPECT_EQ(back.art.font, own ? art.font : pcFont);
    EXPECT_EQ(back.art.credits.title, "Cat");
    EXPECT_EQ(back.art.credits.comments, art.credits.comments);
    EXPECT_TRUE(back.warnings.empty());
  }
}

// What Artworx cannot hold is said: columns past 80 (cut), blink (shown as
// a bright background), a font of another height (the PC's goes instead).
TEST(ArtworxFormatTest, SaysWhatItCannotHold) {
  Art art = ArtWith(100, 1, {{1, 1, 'x', 0x9F}, {1, 90, 'y', 0x07}});
  art.font = CountingFont(8);
  art.fontHeight = 8;
  const WrittenArt written = WriteArtworx(art, std::string(4096, '\0'));
  ASSERT_EQ(written.warnings.size(), 3u);
  EXPECT_NE(written.warnings[0].find("columns 81 to 100 are cut"), std::string::npos);
  EXPECT_NE(written.warnings[1].find("1 blinking cell"), std::string::npos);
  EXPECT_NE(written.warnings[2].find("8 x 8"), std::string::npos);
  const ReadArt back = ReadArtworx(written.bytes);
  EXPECT_EQ(ArtDifferences(back.art, ArtWith(80, 1, {{1, 1, 'x', 0x9F}})), "");
  EXPECT_EQ(back.art.font, std::string(4096, '\0'));
}

TEST(ArtworxFormatTest, RefusesAFileShorterThanItsHeader) {
  const std::string shortFile = Header(Ega, CountingFont(16)).substr(0, 4000);
  EXPECT_EQ(FormatErrorOf([&] { ReadArtworx(shortFile); }),
            "the file ends inside its Artworx header, at offset 4000 of 4289");
}

}  // namespace
}  // namespace glyphsmith::art
