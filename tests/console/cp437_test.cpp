/*
 * Checks the code page 437 table and its conversions against each other: code to Unicode and back,
 * and code to UTF-8 text. The text is read back by a strict decoder kept here, so that it is not
 * judged by the code under test. The loops compare with the table itself and would accept a wrong
 * entry used consistently, so a few fixed glyphs pin its contents.
 */
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace glyphsmith::console {
namespace {

// Decodes one UTF-8 character that must fill `bytes` exactly, in the shortest
// form; nullopt for anything else.
std::optional<char32_t> DecodeSingleUtf8(const std::string& bytes) {
  if (bytes.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = 1;
  char32_t cp = lead;
  if (lead >= 0xF0 && lead < 0xF8) {
    length = 4;
    cp = lead & 0x07u;
  } else if (lead >= 0xE0) {
    length = 3;
    cp = lead & 0x0Fu;
  } else if (lead >= 0xC0) {
    length = 2;
    cp = lead & 0x1Fu;
  } else if (lead >= 0x80) {
    // Bytes 0x80 to 0xBF only continue a character and cannot begin one.
    return std::nullopt;
  }
  if (bytes.size() != length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if ((b & 0xC0u) != 0x80u) return std::nullopt;
    // For C3 A9 the lead leaves 3, and 3 << 6 | 0x29 gives 0xE9, é.
    cp = (cp << 6) | (b & 0x3Fu);
  }
  // The least value that needs each length. C0 AF would give 0x2F, which is below 0x80 and so was
  // written in too many bytes.
  const char32_t shortest = length == 1 ? 0 : length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (cp < shortest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return cp;
}

TEST(Cp437Test, EveryCodeRoundTripsThroughItsCodePoint) {
  // Starts at 1 because code 0 does not come back as itself; it is checked after the loop.
  for (int code = 1; code < 256; ++code) {
    const char32_t cp = kCp437ToUnicode[static_cast<std::size_t>(code)];
    const std::optional<std::uint8_t> back = Cp437FromUnicode(cp);
    ASSERT_TRUE(back.has_value()) << "code " << code << " U+" << std::hex
                                  << static_cast<std::uint32_t>(cp);
    EXPECT_EQ(*back, code) << "U+" << std::hex << static_cast<std::uint32_t>(cp);
  }
  // Code 0 shows as a blank too, but a typed blank is 32.
  EXPECT_EQ(Cp437FromUnicode(kCp437ToUnicode[0]), std::optional<std::uint8_t>(32));
}

TEST(Cp437Test, GlyphUtf8IsTheTableCodePointInValidUtf8) {
  for (int code = 0; code < 256; ++code) {
    const std::string glyph = GlyphUtf8(static_cast<std::uint8_t>(code));
    const std::optional<char32_t> cp = DecodeSingleUtf8(glyph);
    ASSERT_TRUE(cp.has_value()) << "code " << code << " gives ill-formed UTF-8";
    EXPECT_EQ(static_cast<std::uint32_t>(*cp),
              static_cast<std::uint32_t>(kCp437ToUnicode[static_cast<std::size_t>(code)]))
        << "code " << code;
  }
  EXPECT_EQ(GlyphUtf8(0), " ");
  EXPECT_EQ(GlyphUtf8('A'), "A");
  EXPECT_EQ(GlyphUtf8(1), "\u263A");    // ☺
  EXPECT_EQ(GlyphUtf8(127), "\u2302");  // ⌂
  EXPECT_EQ(GlyphUtf8(130), "\u00E9");  // é
  EXPECT_EQ(GlyphUtf8(176), "\u2591");  // ░
  EXPECT_EQ(GlyphUtf8(219), "\u2588");  // █
  EXPECT_EQ(GlyphUtf8(255), "\u00A0");  // no-break space
}

TEST(Cp437Test, CharactersOutsideTheCodePageHaveNoForm) {
  // U+0000 has no form either: entry 0 of the table is a blank, not the null character.
  for (const char32_t ch : {U'\0', U'\u0080', U'\u00A4', U'\u20AC', U'\u2603', U'\U0001F600'}) {
    EXPECT_EQ(Cp437FromUnicode(ch), std::nullopt)
        << "U+" << std::hex << static_cast<std::uint32_t>(ch);
  }
  EXPECT_EQ(Cp437FromUnicode(U' '), std::optional<std::uint8_t>(32));
  EXPECT_EQ(Cp437FromUnicode(U'\u263A'), std::optional<std::uint8_t>(1));
  EXPECT_EQ(Cp437FromUnicode(U'\u2592'), std::optional<std::uint8_t>(177));
}

}  // namespace
}  // namespace glyphsmith::console
