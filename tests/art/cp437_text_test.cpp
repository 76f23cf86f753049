#include "art/cp437_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace glyphsmith::art {
namespace {

TEST(Cp437TextTest, Utf8ToCodePage437) {
  struct Case {
    std::string utf8;
    std::optional<std::string> cp437;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"", ""},
           {"Plain ASCII 123", "Plain ASCII 123"},
           {"Caf\u00e9 \u00bd\u2591", "Caf\x82 \xab\xb0"},
           {"\u263a\u2665\u2302", "\x01\x03\x7f"},  // the glyphs of control codes
           {"\u20ac", std::nullopt},                // no code page 437 form
           {"a\tb", std::nullopt},                  // a control character is no glyph
           {"Caf\xe9", std::nullopt},               // Latin-1, not UTF-8
           {"\xc3", std::nullopt},                  // cut short
           {"\xc0\xa0", std::nullopt},              // overlong blank
       }) {
    EXPECT_EQ(Cp437FromUtf8(c.utf8), c.cp437) << c.utf8;
  }
}

}  // namespace
}  // namespace glyphsmith::art
