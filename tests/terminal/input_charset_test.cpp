/*
 * Table-driven checks that input bytes in the locale's charset are appended to a string as UTF-8,
 * and that codeset names count as UTF-8 whatever their case or separator.
 */
#include "terminal/input_charset.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace glyphsmith::terminal {
namespace {

TEST(InputCharsetTest, BytesOfTheLocaleBecomeUtf8) {
  // Indexed by byte minus 0x80. Entries left zero fall back to Latin-1, so 0xE9, unset here, still
  // becomes U+00E9 (c3 a9).
  InputCharset::UpperHalf koi8{};
  koi8[0xC1 - 0x80] = U'\u0430';  // KOI8-R's small a
  koi8[0x80 - 0x80] = U'\u2500';  // and its box-drawing line
  const InputCharset latin1 = InputCharset::SingleByte({});
  const InputCharset partial = InputCharset::SingleByte(koi8);
  struct Case {
    const InputCharset& charset;
    std::string_view bytes;
    std::string_view utf8;
  };
  // The UTF-8 charset passes bytes through unchanged, even a lone 0xE9, which is ill-formed.
  const Case cases[] = {
      {InputCharset::Utf8(), "a\xc3\xa9\x1b[A", "a\xc3\xa9\x1b[A"},
      {InputCharset::Utf8(), "\xe9", "\xe9"},
      // Where the locale says nothing (the C locale), Latin-1.
      {latin1, "abc\x1b[A\r", "abc\x1b[A\r"},
      {latin1, "\xe9\xb0\xff\x80", "\xc3\xa9\xc2\xb0\xc3\xbf\xc2\x80"},
      {partial, "\xc1\x80\xe9", "\xd0\xb0\xe2\x94\x80\xc3\xa9"},
  };
  for (const Case& c : cases) {
    // The "<" proves that the call appends and keeps what the string already held.
    std::string out = "<";
    c.charset.AppendAsUtf8(c.bytes, out);
    EXPECT_EQ(out, "<" + std::string(c.utf8)) << "utf8 " << c.charset.utf8();
  }
}

TEST(InputCharsetTest, Utf8CodesetNames) {
  for (const std::string_view name : {"UTF-8", "utf8", "Utf_8", "UTF8"})
    EXPECT_TRUE(IsUtf8CodesetName(name)) << name;
  for (const std::string_view name : {"ANSI_X3.4-1968", "ISO-8859-1", "UTF-16", ""})
    EXPECT_FALSE(IsUtf8CodesetName(name)) << name;
}

}  // namespace
}  // namespace glyphsmith::terminal
